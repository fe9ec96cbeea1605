// Feeds arbitrary datagrams to the discovery packet checks as the receive thread does,
// and builds announcements from the input's first bytes to read them back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/net/DiscoveryPacket.h"

namespace {

using quillora::net::DiscoveryPacket;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As received: the receive buffer holds at most kReceiveBuffer bytes.
  const int32_t length = static_cast<int32_t>(size > 20000 ? 20000 : size);
  std::vector<uint8_t> buffer(data, data + length);
  const DiscoveryPacket::Kind kind = DiscoveryPacket::classify(buffer.data(), length);
  if (kind == DiscoveryPacket::Kind::kAnnounce) {
    // What the listener gets: the body moved to the buffer's start, the rest stale.
    const int32_t body = length - DiscoveryPacket::kBodyOffset;
    std::vector<uint8_t> moved(DiscoveryPacket::kReceiveBuffer, 0xCC);
    std::memcpy(moved.data(), buffer.data() + DiscoveryPacket::kBodyOffset, static_cast<size_t>(body));
    DiscoveryPacket::Announcement a;
    check(DiscoveryPacket::readAnnouncement(moved.data(), DiscoveryPacket::kReceiveBuffer - DiscoveryPacket::kBodyOffset, a));
    // Everything the listener reads lies within the datagram.
    check(a.name + 2 * (a.nameUnits + 1) <= moved.data() + body);
    check(a.payload + a.payloadLength <= moved.data() + body);
    (void)DiscoveryPacket::nameOf(a);
  } else if (kind != DiscoveryPacket::Kind::kDropped) {
    check(length >= DiscoveryPacket::kShortLength && length <= DiscoveryPacket::kMaxLength);
  }

  // Round trip: a payload and a name taken from the input.
  if (size >= 2) {
    const int32_t payloadLength = data[0] * 8;
    const size_t rest = size - 2;
    const size_t nameUnits = (data[1] % 64 < rest / 2) ? data[1] % 64 : rest / 2;
    quillora::os::Utf16String name;
    for (size_t i = 0; i < nameUnits; ++i) {
      const auto unit = static_cast<quillora::os::Utf16Char>(data[2 + 2 * i] | (data[3 + 2 * i] << 8));
      name.push_back(unit ? unit : static_cast<quillora::os::Utf16Char>(' '));
    }
    std::vector<uint8_t> payload(static_cast<size_t>(payloadLength), 0x5A);
    const quillora::Bytes packet = DiscoveryPacket::announcement(name, payloadLength, payload.data());
    check(!packet.empty());
    check(DiscoveryPacket::classify(packet.data(), packet.size()) == DiscoveryPacket::Kind::kAnnounce);
    DiscoveryPacket::Announcement a;
    check(DiscoveryPacket::readAnnouncement(packet.data() + DiscoveryPacket::kBodyOffset,
                                            packet.size() - DiscoveryPacket::kBodyOffset, a));
    check(a.payloadLength == payloadLength && DiscoveryPacket::nameOf(a) == name);
  }
  return 0;
}
