// Feeds arbitrary datagrams from four senders, with clock jumps and sweeps between
// them, to an MDP server and an MDP client, whose owners answer as the cast modes do:
// replies, accepts and closes, with user objects that free themselves. Every user
// object must be freed in the end, and nothing may be read out of bounds.
//
// Input: records of [control byte][length byte][length bytes]; the control byte's low
// two bits pick the sender (0 is the client's server), bits 2-4 how far the clock moves
// (in steps of 2,500 ms), bit 5 a sweep, bit 6 an owner call, bit 7 a client wait end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/net/MdpClientProtocol.h"
#include "platform/net/MdpServerProtocol.h"
#include "platform/net/wMdpServerSocket.h"

namespace {

using namespace quillora;
using namespace quillora::net;

void check(bool condition) {
  if (!condition) std::abort();
}

int liveUsers = 0;

class FreeingUser : public wMdpServerSocket {
 public:
  FreeingUser() { ++liveUsers; }
  ~FreeingUser() override { --liveUsers; }
  void onClose(uint8_t, wMdpServerSocketContainer*) override { delete this; }
};

class FakeClock : public Clock {
 public:
  uint32_t now() override { return tick; }
  uint32_t tick = 0xFFFF0000u;  // near the wrap
};

class ServerOwner : public MdpServerProtocol::Port {
 public:
  bool sendTo(const os::SocketAddress&, const uint8_t* data, int32_t length) override {
    check(length >= 1 && length <= MdpPacket::kMaxDatagram);
    volatile uint8_t last = data[length - 1];  // the whole datagram is readable
    (void)last;
    return true;
  }
  void deliverAccept(const os::SocketAddress& peer, const char* data, int32_t length) override {
    check(length >= 0 && length < MdpPacket::kMaxDatagram);
    if (length > 0 && data[0] == 'n') return;  // left unanswered
    protocol->reply(peer, new FreeingUser, data, length);
  }
  void deliverReceive(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data, int32_t length,
                      uint8_t sequence) override {
    check(user && user->peerAddress() == peer && length >= 0);
    const uint8_t action = length > 0 ? static_cast<uint8_t>(data[0]) : sequence;
    if (action % 3 == 0) protocol->accept(peer);
    else if (action % 3 == 1) protocol->reply(peer, user, data, length);
    else protocol->close(peer, 2);
  }
  MdpServerProtocol* protocol = nullptr;
};

class ClientOwner : public MdpClientProtocol::Port {
 public:
  bool sendToServer(const uint8_t* data, int32_t length) override {
    check(length >= 1 && length <= MdpPacket::kMaxDatagram);
    volatile uint8_t last = data[length - 1];
    (void)last;
    return true;
  }
  void wakeReceiver() override {}
  void deliverReply(const char* data, int32_t length) override {
    check(length >= 0 && length < MdpPacket::kMaxDatagram);
    protocol->send(data, length);
  }
  void deliverAccepted() override {}
  void deliverAcceptedReply(const char* data, int32_t length) override {
    check(length >= 0 && length < MdpPacket::kMaxDatagram);
    if (length > 0) {
      volatile char last = data[length - 1];
      (void)last;
    }
  }
  void deliverClose(uint8_t) override {}
  MdpClientProtocol* protocol = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakeClock clock;
  ServerOwner serverOwner;
  MdpServerProtocol server(serverOwner, nullptr, clock, 1000);
  serverOwner.protocol = &server;
  ClientOwner clientOwner;
  MdpClientProtocol client(clientOwner, clock, 1000);
  clientOwner.protocol = &client;

  const os::SocketAddress senders[4] = {os::SocketAddress::loopback(4000), os::SocketAddress::loopback(4001),
                                        os::SocketAddress::ipv4(0x7F000002u, 4000),
                                        os::SocketAddress::ipv4(0x7F000001u, 0)};
  server.open();
  client.open(senders[0]);
  client.threadStarted();
  bool clientRuns = true;

  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t control = data[at];
    const size_t length = data[at + 1];
    at += 2;
    const size_t taken = length <= size - at ? length : size - at;
    // Each datagram in a buffer of its own size, so that a read past it is caught.
    std::vector<uint8_t> datagram(data + at, data + at + taken);
    at += taken;
    const os::SocketAddress& from = senders[control & 3];
    clock.tick += ((control >> 2) & 7) * 2500u;

    server.handleDatagram(from, datagram.data(), static_cast<int32_t>(datagram.size()));
    if (clientRuns) {
      clientRuns = client.handleDatagram(from, datagram.data(), static_cast<int32_t>(datagram.size())) ==
                   MdpClientProtocol::Next::kWait;
    }
    if (control & 0x20) server.sweep();
    if (control & 0x40) {
      server.close(from, control & 0x0F);
      client.send(reinterpret_cast<const char*>(datagram.data()), static_cast<int32_t>(datagram.size()));
    }
    if ((control & 0x80) && clientRuns) clientRuns = client.handleWaitEnded() == MdpClientProtocol::Next::kWait;
    check(server.countPending() <= server.countPeers());
    check(server.countPeers() == liveUsers);
  }
  server.closeAll();
  server.dropRemaining();
  client.close(1);
  check(liveUsers == 0);
  return 0;
}
