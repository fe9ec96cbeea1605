// LAN discovery: query, announce and bye datagrams sent to the directed broadcast
// address of each qualifying adapter, on UDP port 2123. Started with a listener it also
// binds the port (one listener per computer) and hands valid packets to the listener
// from a receive thread; without one it only sends. Received datagrams are outside
// input: when the adapter list names addresses, only senders in their subnets are
// heard; a query, an announcement and a bye each reach the listener at most once per
// 100 ms per sender address (a repeat within that time would only restate what the
// listener has: a board reannounces when asked); equal trace lines are written at most
// once a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "os/NetworkAdapters.h"
#include "os/SocketAddress.h"
#include "os/Thread.h"
#include "os/UdpSocket.h"
#include "platform/Bytes.h"
#include "platform/net/Clock.h"
#include "platform/net/DiscoveryPacket.h"
#include "platform/net/NetworkAdapterSource.h"
#include "platform/net/SourceRateLimit.h"
#include "platform/net/TraceThrottle.h"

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
    // Receive thread, once, when it ends on its own: onDiscovery threw, or the socket
    // failed. Nothing is heard any more and isStarted() is false; stop() (here or on the
    // owner's thread) frees the rest, after which start() may be called again.
    virtual void onDiscoveryEnded(wDiscovery* discovery);
  };

  struct Settings {
    // The port listened on and sent to; a listener given 0 binds one the system picks
    // and then sends to that.
    uint16_t port = kPort;
    NetworkAdapterSource* adapters = nullptr;  // not owned; null: the system's
    Clock* clock = nullptr;                    // not owned; null: the system's tick count
  };
  static constexpr uint32_t kQueryEveryMs = 100;     // per sender address
  static constexpr uint32_t kAnnounceEveryMs = 100;  // announcements, and byes apart, per sender address

  wDiscovery();
  explicit wDiscovery(const Settings& settings);
  ~wDiscovery();  // stops
  wDiscovery(const wDiscovery&) = delete;
  wDiscovery& operator=(const wDiscovery&) = delete;

  // Owner's thread for all five. 1 started; 0 when started already or the socket, the
  // bind, the receive thread or the first query fails (the object is then stopped).
  // After the receive thread ended on its own, start() stops first.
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

  // False once stopped, and once the receive thread ended on its own.
  bool isStarted() const { return started_.load(); }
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
  // Receive thread: one datagram of length bytes in buffer from from.
  void handleDatagram(std::vector<uint8_t>& buffer, int32_t length, const os::SocketAddress& from);
  bool fromKnownSubnet(const os::SocketAddress& from) const;
  // Receive thread: the thread ends on its own; why, for the trace.
  void endReceiving(const char* why);

  const Settings settings_;
  uint16_t port_;
  std::atomic<IDiscovery*> listener_{nullptr};  // not owned
  Bytes announcement_;                          // empty when nothing is announced
  os::UdpSocket socket_;
  std::vector<uint32_t> targets_;  // host order
  bool adaptersRead_ = false;
  // (address & mask, mask) of every adapter with an address, host order; empty: any
  // sender is heard. Set before the receive thread starts, cleared after it ended.
  std::vector<std::pair<uint32_t, uint32_t>> subnets_;
  Clock& clock_;
  // Receive thread only.
  TraceThrottle traces_{1000};
  SourceRateLimit queries_{kQueryEveryMs, 1024};
  SourceRateLimit announcements_{kAnnounceEveryMs, 1024};
  SourceRateLimit byes_{kAnnounceEveryMs, 1024};
  std::atomic<bool> started_{false};
  os::Thread thread_;
  std::atomic<uint32_t> receiveThreadId_{0};
};

}  // namespace quillora::net
