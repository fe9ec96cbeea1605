// One server fed datagrams directly, as its receive thread feeds it, while forged
// sources flood it with connects that its owner answers (each answer registers a
// pending peer): the time of one accepted client's data packet, and of one more forged
// connect, after state.range(0) forged connects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net/MdpServerProtocol.h"
#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {
namespace {

class FixedClock : public Clock {
 public:
  uint32_t now() override { return 1000; }  // nothing times out
};

// Answers every connect with a new user, as the board's server does.
class AnsweringPort : public MdpServerProtocol::Port {
 public:
  class User : public wMdpServerSocket {
   public:
    void onClose(uint8_t, wMdpServerSocketContainer*) override { delete this; }
  };

  bool sendTo(const os::SocketAddress&, const uint8_t*, int32_t) override { return true; }
  void deliverAccept(const os::SocketAddress& peer, const char*, int32_t) override {
    protocol->reply(peer, new User, "R", 1);
  }
  void deliverReceive(const os::SocketAddress&, wMdpServerSocket*, const char*, int32_t, uint8_t) override {
    ++received;
  }

  MdpServerProtocol* protocol = nullptr;
  int64_t received = 0;
};

// 127.x.y.z with a port: forged source number i.
os::SocketAddress forged(uint32_t i) {
  return os::SocketAddress::ipv4(0x7F000000u | ((i >> 8) & 0xFFFFFFu), static_cast<uint16_t>(1024 + (i & 0xFF)));
}

struct Server {
  Server() : protocol(port, nullptr, clock, 1000) {
    port.protocol = &protocol;
    protocol.open();
  }
  ~Server() {
    protocol.closeAll();
    protocol.dropRemaining();
  }
  void from(const os::SocketAddress& source, uint8_t header) {
    const uint8_t datagram[2] = {header, 'x'};
    protocol.handleDatagram(source, datagram, 2);
  }

  FixedClock clock;
  AnsweringPort port;
  MdpServerProtocol protocol;
};

void BM_AcceptedClientDataAmidForgedConnects(benchmark::State& state) {
  Server server;
  const os::SocketAddress client = os::SocketAddress::ipv4(0x7F000001u, 50000);
  const uint32_t flood = static_cast<uint32_t>(state.range(0));
  for (uint32_t i = 0; i < flood; ++i) server.from(forged(i), 0x80);
  // The client registers last: the end of any search in registration order.
  server.from(client, 0x80);
  server.protocol.accept(client);
  for (auto _ : state) server.from(client, 0x82);
  state.counters["pending"] = server.protocol.countPending();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcceptedClientDataAmidForgedConnects)->Arg(0)->Arg(1000)->Arg(100000);

void BM_ForgedConnectAfterForgedConnects(benchmark::State& state) {
  Server server;
  uint32_t next = 0;
  for (; next < static_cast<uint32_t>(state.range(0)); ++next) server.from(forged(next), 0x80);
  for (auto _ : state) server.from(forged(next++), 0x80);
  state.counters["pending"] = server.protocol.countPending();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForgedConnectAfterForgedConnects)->Arg(0)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace quillora::net
