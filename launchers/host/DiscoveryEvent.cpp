/*
 * Builds the byte record of a discovery event and remembers the cast port last announced by up to
 * 64 senders. record tells query, bye and announcement apart by which pointers are null; for the
 * last two it asks portOf, whose table, guarded by mutex_, lets a bye repeat the announced port.
 */
#include "launchers/host/DiscoveryEvent.h"

#include <cstring>

#include "platform/net/DiscoveryPacket.h"

namespace host {

namespace {

constexpr size_t kHeader = 32;
// A cast server's announcement: running flag, a zero, the port (little-endian), two zeros.
constexpr uint16_t kServerPayload = 6;

// Low byte first: 2124 (0x084C) is stored as 4C 08.
void putPort(std::vector<uint8_t>& out, size_t at, uint16_t port) {
  out[at] = static_cast<uint8_t>(port & 0xFF);
  out[at + 1] = static_cast<uint8_t>(port >> 8);
}

}  // namespace

uint16_t DiscoveryEvents::portOf(uint32_t address, bool announced, uint16_t port) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < known_.size(); ++i) {
    if (known_[i].address != address) continue;
    if (!announced) return known_[i].port;
    // Erasing and appending again moves the sender to the back, so the front is the oldest
    // announcement and a known sender pushes nobody out.
    known_.erase(known_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (!announced) return kCastDefaultPort;
  if (known_.size() == kKnownRoom) known_.erase(known_.begin());
  known_.push_back({address, port});
  return port;
}

std::vector<uint8_t> DiscoveryEvents::record(const void* payload, const quillora::os::SocketAddress* from,
                                             int32_t bodyLength) {
  using quillora::net::DiscoveryPacket;
  std::vector<uint8_t> out(kHeader + 2, 0);
  if (!from) {
    // A query: no sender, port 0, an empty name.
    out[16] = 2;
    return out;
  }
  uint16_t port = 0;
  std::vector<uint8_t> name;
  if (payload) {
    DiscoveryPacket::Announcement announcement;
    if (!DiscoveryPacket::readAnnouncement(static_cast<const uint8_t*>(payload), bodyLength, announcement)) return {};
    // Another program's announcement says nothing of a port: the cast default then.
    port = announcement.payloadLength >= kServerPayload
               ? static_cast<uint16_t>(announcement.payload[2] | (announcement.payload[3] << 8))
               : kCastDefaultPort;
    // An announced 0 becomes the default, since port 0 in a record marks a query.
    if (port == 0) port = kCastDefaultPort;
    port = portOf(from->hostAddress(), true, port);
    name.assign(announcement.name, announcement.name + 2 * announcement.nameUnits);
  } else {
    port = portOf(from->hostAddress(), false, 0);
  }
  // A name of 5 units gives 32 + 10 + 2 = 44 bytes; the zero fill supplies the terminator.
  out.resize(kHeader + name.size() + 2, 0);
  std::memcpy(out.data(), from->address, 4);
  putPort(out, 4, port);
  out[16] = 2;
  putPort(out, 18, port);
  std::memcpy(out.data() + 20, from->address, 4);
  if (!name.empty()) std::memcpy(out.data() + kHeader, name.data(), name.size());
  return out;
}

}  // namespace host
