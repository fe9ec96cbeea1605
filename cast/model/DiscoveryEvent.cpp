/*
 * Turns a raw block into an event, writing to the caller's object only after every check has
 * passed. Numbers are put together byte by byte, so neither the block's alignment nor the
 * machine's byte order matters. The name's length is found before anything is copied, and the kind
 * is settled last from the port and that length.
 */
#include "cast/model/DiscoveryEvent.h"

#include <cstring>

namespace quillora::cast {

namespace {
constexpr uint16_t kFamilyInet = 2;
}

bool readDiscoveryEvent(const void* data, size_t size, DiscoveryEvent* out) {
  if (!data || size < DiscoveryEvent::kMinSize) return false;
  const auto* b = static_cast<const uint8_t*>(data);
  const uint16_t family = static_cast<uint16_t>(b[16] | (b[17] << 8));
  if (family != kFamilyInet) return false;
  // The terminator must lie inside the block; the units before it are the name.
  size_t units = 0;
  // The size check above keeps this subtraction from wrapping. An odd last byte is left out: 37
  // bytes give room for 2 units.
  const size_t room = (size - DiscoveryEvent::kNameOffset) / 2;
  for (;; ++units) {
    if (units >= room) return false;
    const size_t at = DiscoveryEvent::kNameOffset + 2 * units;
    if (b[at] == 0 && b[at + 1] == 0) break;
  }
  DiscoveryEvent e;
  std::memcpy(e.key.data(), b, 16);
  std::memcpy(e.address.data(), b + 16, 16);
  e.port = static_cast<uint16_t>(b[18] | (b[19] << 8));
  e.ipv4 = (static_cast<uint32_t>(b[20]) << 24) | (static_cast<uint32_t>(b[21]) << 16) |
           (static_cast<uint32_t>(b[22]) << 8) | b[23];
  const size_t kept = units < DiscoveryEvent::kMaxNameUnits ? units : DiscoveryEvent::kMaxNameUnits;
  e.name.reserve(kept);
  for (size_t i = 0; i < kept; ++i) {
    const size_t at = DiscoveryEvent::kNameOffset + 2 * i;
    e.name.push_back(static_cast<char16_t>(b[at] | (b[at + 1] << 8)));
  }
  // A cut between the two halves of a pair would leave half a character.
  if (kept < units && !e.name.empty() && e.name.back() >= 0xD800 && e.name.back() <= 0xDBFF) e.name.pop_back();
  // The port is tested first, so a block with port 0 is a query even when it carries a name.
  if (e.port == 0) {
    e.kind = DiscoveryEvent::Kind::kQuery;
  } else if (units == 0) {
    e.kind = DiscoveryEvent::Kind::kGoodbye;
  } else {
    e.kind = DiscoveryEvent::Kind::kAnnouncement;
  }
  *out = std::move(e);
  return true;
}

}  // namespace quillora::cast
