// What an MDP end takes from its owner besides the protocol: the clock its time-outs
// count in, the length of one receive wait, and where a server receives.
#pragma once

#include <cstdint>

#include "os/SocketAddress.h"
#include "platform/net/Clock.h"

namespace quillora::net {

struct MdpSettings {
  Clock* clock = nullptr;  // not owned; null: the system's tick count
  // One receive wait. The time-outs are checked when a wait ends without a datagram,
  // and at least this often while datagrams keep coming.
  uint32_t waitMs = 1000;
  // Server only: the address and port it receives on (port 0: one the system picks).
  os::SocketAddress local = os::SocketAddress::ipv4(0, 0);
  // Server only: how many registered peers may wait for acceptance at once, and how
  // many of them one IPv4 address may hold (0: as many as in all). A reply that would
  // register one more first closes a waiting peer (reason 2): the oldest of its own
  // address when that address holds its share already; otherwise, with all places taken,
  // the oldest of the address that holds the most, and only when that address holds at
  // least two more than the new peer's. Failing both the new peer is not registered, so
  // that a few addresses cannot push out a client that waits alone. At least 1.
  int32_t maxPending = 256;
  int32_t maxPendingPerAddress = 0;

  Clock& clockOrSystem() const { return clock ? *clock : Clock::system(); }
};

}  // namespace quillora::net
