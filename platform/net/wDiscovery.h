// LAN discovery: query, announce and bye datagrams sent to the directed broadcast
// address of each qualifying adapter, on UDP port 2123. Started with a listener it also
// binds the port (one listener per computer) and hands every valid packet to the
// listener from a receive thread; without one it only sends.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "os/NetworkAdapters.h"
#include "os/SocketAddress.h"
#include "os/Thread.h"
#include "os/UdpSocket.h"
#include "platform/Bytes.h"
#include "platform/net/DiscoveryPacket.h"
#include "platform/net/NetworkAdapterSource.h"

namespace quillora::net {

class wDiscovery {
 public:
  static constexpr uint16_t kPort = 2123;
  // The bytes readable behind an announcement's payload pointer (its own end lies
  // within them).
  static constexpr int32_t kBodyCapacity = DiscoveryPacket::kReceiveBuffer - DiscoveryPacket::kBodyOffset;

  class IDiscovery {
   public:
    virtual ~IDiscovery() = default;
    // Receive thread. A query: payload and from null. A bye: payload null. An
    // announcement: payload points at its body (little-endian length N, N payload
    // bytes, the name in UTF-16LE up to its terminator), checked to lie within the
    // datagram; DiscoveryPacket::readAnnouncement(payload, kBodyCapacity, a) reads it.
    // from is the sender's address with its source port. Both are valid during the
    // call only.
    virtual void onDiscovery(wDiscovery* discovery, const void* payload, const os::SocketAddress* from);
  };

  struct Settings {
    // The port listened on and sent to; a listener given 0 binds one the system picks
    // and then sends to that.
    uint16_t port = kPort;
    NetworkAdapterSource* adapters = nullptr;  // not owned; null: the system's
  };

  wDiscovery();
  explicit wDiscovery(const Settings& settings);
  ~wDiscovery();  // stops
  wDiscovery(const wDiscovery&) = delete;
  wDiscovery& operator=(const wDiscovery&) = delete;

  // Owner's thread for all five. 1 started; 0 when started already or the socket, the
  // bind, the receive thread or the first query fails (the object is then stopped).
  int start(IDiscovery* listener);
  // Withdraws the announcement with a bye to every target, then closes the socket and
  // joins the receive thread: no callback runs after it returns. Called from a
  // callback, it leaves the join to the next stop() or the destructor.
  void stop();
  // name null: withdraws the stored announcement (a bye when one is stored). Else
  // builds, stores and sends a new one: 0 (nothing changed) for a negative length, a
  // null payload with a length, or a packet over 10,239 bytes; 0 when a send fails (the
  // packet stays stored for reannounce()).
  int announce(const wchar_t* name, int16_t payloadLength, const void* payload);
  int reannounce();
  int query();

  bool isStarted() const { return socket_.isOpen(); }
  // The port sent to (and, listening, bound).
  uint16_t port() const { return port_; }
  int targetCount() const { return static_cast<int>(targets_.size()); }

  // The directed broadcast address (host order) of every adapter whose first address
  // and first gateway are both set, in list order.
  static std::vector<uint32_t> broadcastTargets(const std::vector<os::NetworkAdapter>& adapters);

 private:
  // Sends to every target from the last to the first. 0 at the first send that fails
  // or falls short (the rest get nothing), and 0 when the adapter list could not be
  // read, since then nothing was sent.
  int sendToTargets(const Bytes& packet);
  void receiveLoop();

  const Settings settings_;
  uint16_t port_;
  std::atomic<IDiscovery*> listener_{nullptr};  // not owned
  Bytes announcement_;                          // empty when nothing is announced
  os::UdpSocket socket_;
  std::vector<uint32_t> targets_;  // host order
  bool adaptersRead_ = false;
  os::Thread thread_;
  std::atomic<uint32_t> receiveThreadId_{0};
};

}  // namespace quillora::net
