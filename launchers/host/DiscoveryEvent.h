// A LAN discovery event of the board's listener as the record the cast windows read: the
// sender key (16 bytes: the sender's address and the port it casts on), the address
// family, the port (little-endian; 0 for a query), the sender's address, 8 zero bytes and
// the name in UTF-16 with its terminator (empty for a query and a bye). What the listener
// hands over comes from anyone on the network: the body is read within its bounds only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "os/SocketAddress.h"

namespace host {

constexpr uint16_t kCastDefaultPort = 2124;

class DiscoveryEvents {
 public:
  // The record of one event as notify(13) hands it over: a query (both null), a bye (no
  // payload) or an announcement (the body after the kind byte, bodyLength bytes readable
  // behind it). Empty when the body's name runs past its end. A bye carries the port of
  // its sender's last announcement; an announcement that gives no port, the default.
  std::vector<uint8_t> record(const void* payload, const quillora::os::SocketAddress* from, int32_t bodyLength);

 private:
  uint16_t portOf(uint32_t address, bool announced, uint16_t port);

  // The cast port last announced per sender address: bounded, the oldest goes first.
  struct Known {
    uint32_t address;
    uint16_t port;
  };
  static constexpr size_t kKnownRoom = 64;
  std::mutex mutex_;
  std::vector<Known> known_;
};

}  // namespace host
