/*
 * Pins the discovery wire format byte by byte, then the limits on what may be built and what is
 * accepted. Expected packets are put together by hand with tagged(), independently of the writer,
 * and compared whole; received datagrams are made the same way, so that malformed ones can be
 * expressed. The last test sends a name and a payload through both directions and then shortens
 * the body step by step.
 */
#include "platform/net/DiscoveryPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora::net {
namespace {

std::vector<uint8_t> bytesOf(const Bytes& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

// Copies exactly 20 characters, so a replacement tag must have at least that many; its terminator
// stays out.
std::vector<uint8_t> tagged(const char* tag, std::vector<uint8_t> rest) {
  std::vector<uint8_t> out(tag, tag + 20);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::vector<uint8_t> tagged(std::vector<uint8_t> rest) { return tagged(DiscoveryPacket::kTag, std::move(rest)); }

// Copies code units one by one, so a surrogate pair in the literal stays two units.
os::Utf16String u16(const char16_t* text) {
  os::Utf16String s;
  for (; *text; ++text) s.push_back(static_cast<os::Utf16Char>(*text));
  return s;
}

TEST(DiscoveryPacket, QueryAndByeAreTheTagTheKindAndOneZero) {
  EXPECT_EQ(bytesOf(DiscoveryPacket::shortPacket(DiscoveryPacket::kQuery)), tagged({'?', 0}));
  EXPECT_EQ(bytesOf(DiscoveryPacket::shortPacket(DiscoveryPacket::kBye)), tagged({'.', 0}));
  EXPECT_EQ(std::string(DiscoveryPacket::kTag), "quillora:lancast:v1/");
}

TEST(DiscoveryPacket, AnAnnouncementCarriesALittleEndianLengthThePayloadAndTheTerminatedUtf16Name) {
  const uint8_t payload[6] = {1, 0, 0, 0, 0, 0};
  const Bytes packet = DiscoveryPacket::announcement(u16(u"Ab\u00E9"), 6, payload);
  EXPECT_EQ(bytesOf(packet), tagged({'@', 6, 0, 1, 0, 0, 0, 0, 0, 'A', 0, 'b', 0, 0xE9, 0, 0, 0}));
  // 6 payload bytes, 2 * 3 for the name and 25 fixed (20 tag, 1 kind, 2 length, 2 terminator) make
  // 37.
  EXPECT_EQ(packet.size(), 6 + 2 * 3 + 25);

  // 0x0102 has two different bytes, so a swapped length would show, and it is too large for the
  // low byte alone.
  std::vector<uint8_t> big(0x0102, 7);
  const Bytes longer = DiscoveryPacket::announcement(u16(u""), 0x0102, big.data());
  ASSERT_EQ(longer.size(), 0x0102 + 25);
  EXPECT_EQ(longer.data()[21], 0x02);
  EXPECT_EQ(longer.data()[22], 0x01);
}

TEST(DiscoveryPacket, RefusesAnnouncementsThatNoReceiverCouldTake) {
  const uint8_t payload[4] = {};
  std::vector<uint8_t> filler(20000, 1);
  // 25 + N + 2L <= 10,239.
  const int32_t fullPayload = DiscoveryPacket::kMaxLength - 25;
  struct Case {
    const char* what;
    int32_t length;
    const void* payload;
    size_t nameUnits;
    bool built;
  };
  const Case cases[] = {
      {"negative length", -1, payload, 1, false},
      {"null payload with a length", 4, nullptr, 1, false},
      {"null payload without one", 0, nullptr, 1, true},
      {"exactly the longest datagram", fullPayload, filler.data(), 0, true},
      {"one byte longer", fullPayload + 1, filler.data(), 0, false},
      {"a name that makes it too long", fullPayload - 2, filler.data(), 2, false},
      {"a name that just fits", fullPayload - 2, filler.data(), 1, true},
  };
  for (const Case& c : cases) {
    const os::Utf16String name(c.nameUnits, static_cast<os::Utf16Char>('n'));
    const Bytes packet = DiscoveryPacket::announcement(name, c.length, c.payload);
    EXPECT_EQ(!packet.empty(), c.built) << c.what;
    if (c.built) {
      EXPECT_LE(packet.size(), DiscoveryPacket::kMaxLength) << c.what;
      // What was built at the limit must also be taken by the receiving side, or the two limits
      // have drifted apart.
      EXPECT_EQ(DiscoveryPacket::classify(packet.data(), packet.size()), DiscoveryPacket::Kind::kAnnounce) << c.what;
    }
  }
}

TEST(DiscoveryPacket, ClassifiesReceivedDatagrams) {
  using Kind = DiscoveryPacket::Kind;
  std::vector<uint8_t> longest = tagged({'@', 0, 0});
  // Fills up to 10,237 bytes, leaving two for the terminator. The name starts at offset 23, so
  // 10,214 bytes make 5,107 whole units and the final zeros line up as one unit.
  longest.resize(DiscoveryPacket::kMaxLength - 2, 0x41);  // the name: units of 0x4141
  longest.push_back(0);
  longest.push_back(0);
  // Holds the same well-formed name, so the length alone is what gets it dropped.
  std::vector<uint8_t> tooLong = longest;
  tooLong.push_back(0);

  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    Kind kind;
  };
  const Case cases[] = {
      {"query", tagged({'?', 0}), Kind::kQuery},
      {"bye", tagged({'.', 0}), Kind::kBye},
      {"bytes behind a query", tagged({'?', 0, 9, 9}), Kind::kQuery},
      {"tag in capitals", tagged("QUILLORA:LANCAST:V1/", {'?', 0}), Kind::kQuery},
      {"tag in mixed case", tagged("Quillora:LanCast:v1/", {'.', 0}), Kind::kBye},
      {"21 bytes", tagged({'?'}), Kind::kDropped},
      {"another tag", tagged("quillora:lancast:v2/", {'?', 0}), Kind::kDropped},
      {"a tag differing beyond letter case", tagged("quillora;lancast:v1/", {'?', 0}), Kind::kDropped},
      {"unlisted kind", tagged({'!', 0}), Kind::kOther},
      {"empty announcement", tagged({'@', 0, 0, 0, 0}), Kind::kAnnounce},
      {"10,239 bytes", longest, Kind::kAnnounce},
      {"10,240 bytes", tooLong, Kind::kDropped},
      {"announcement of 22 bytes", tagged({'@', 0}), Kind::kBadAnnounce},
      {"payload runs past the end", tagged({'@', 4, 0, 1, 2, 3}), Kind::kBadAnnounce},
      {"length of 65,535", tagged({'@', 0xFF, 0xFF, 0, 0}), Kind::kBadAnnounce},
      {"name without its terminator", tagged({'@', 0, 0, 'A', 0, 'B', 0}), Kind::kBadAnnounce},
      {"name cut inside a unit", tagged({'@', 0, 0, 'A', 0, 0}), Kind::kBadAnnounce},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiscoveryPacket::classify(c.datagram.data(), static_cast<int32_t>(c.datagram.size())), c.kind)
        << c.what;
  }
  EXPECT_EQ(longest.size(), 10239u);
}

TEST(DiscoveryPacket, ReadsBackTheAnnouncementItBuilt) {
  const uint8_t payload[3] = {9, 8, 7};
  // A surrogate pair and a letter beyond Latin-1 survive the round trip.
  const os::Utf16String name = u16(u"Raum \U0001F600 \u0416");
  const Bytes packet = DiscoveryPacket::announcement(name, 3, payload);
  DiscoveryPacket::Announcement a;
  ASSERT_TRUE(DiscoveryPacket::readAnnouncement(packet.data() + DiscoveryPacket::kBodyOffset,
                                                packet.size() - DiscoveryPacket::kBodyOffset, a));
  EXPECT_EQ(a.payloadLength, 3);
  EXPECT_EQ(std::vector<uint8_t>(a.payload, a.payload + 3), std::vector<uint8_t>({9, 8, 7}));
  EXPECT_EQ(a.nameUnits, static_cast<int32_t>(name.size()));
  EXPECT_EQ(DiscoveryPacket::nameOf(a), name);

  // The name has 9 units, so the body is 2 + 3 + 18 + 2 = 25 bytes and cuts of 0 to 24 are tried.
  // Even the longest lacks a byte of the terminator. Each failed call clears a, which is why the
  // field checks come first.
  for (int32_t cut = 0; cut < packet.size() - DiscoveryPacket::kBodyOffset; ++cut) {
    EXPECT_FALSE(DiscoveryPacket::readAnnouncement(packet.data() + DiscoveryPacket::kBodyOffset, cut, a)) << cut;
  }
}

}  // namespace
}  // namespace quillora::net
