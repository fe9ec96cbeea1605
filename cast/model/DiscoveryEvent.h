// A LAN discovery event as the host hands it to the cast dialog (WM_COPYDATA, dwData 1):
// the sender key (16 bytes, only compared), the sender's address as a sockaddr_in (family,
// the port to connect to as a little-endian number, the IPv4 address in network order,
// zeros), then from byte 32 the server's name in UTF-16LE with its terminator. Port 0 is
// a query, an empty name a goodbye, anything else an announcement. The block is outside
// input: it is read only within its size, and one without the terminator inside it, of
// another family, or shorter than its fixed part with an empty name, is no event.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quillora::cast {

struct DiscoveryEvent {
  enum class Kind { kQuery, kGoodbye, kAnnouncement };
  static constexpr size_t kNameOffset = 32;
  static constexpr size_t kMinSize = kNameOffset + 2;
  // Names longer than this are cut: a list row, not a page.
  static constexpr size_t kMaxNameUnits = 64;

  Kind kind = Kind::kQuery;
  std::array<uint8_t, 16> key{};
  std::array<uint8_t, 16> address{};  // bytes 16-31 as sent
  uint32_t ipv4 = 0;                   // host order
  uint16_t port = 0;
  std::u16string name;
};

// False when the block is no event (see above).
bool readDiscoveryEvent(const void* data, size_t size, DiscoveryEvent* out);

}  // namespace quillora::cast
