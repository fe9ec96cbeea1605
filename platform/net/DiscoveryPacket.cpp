/*
 * Builds and parses the LAN discovery datagrams. On the way out the size is settled first, then
 * the tag, kind and fields are appended one behind the other, and the result is an empty buffer
 * unless the writer reports itself complete. On the way in classify checks length, tag and kind
 * and runs readAnnouncement as a trial, so that nameOf can later walk the pointers without bounds
 * checks of its own.
 */
#include "platform/net/DiscoveryPacket.h"

#include <cstring>

#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"

namespace quillora::net {

const char DiscoveryPacket::kTag[kTagLength + 1] = "quillora:lancast:v1/";

namespace {

uint8_t asciiLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c; }

// Folds just the received side, so kTag itself must stay in lower case. Reads 20 bytes unchecked;
// classify tests the length first.
bool tagMatches(const uint8_t* data) {
  for (int32_t i = 0; i < DiscoveryPacket::kTagLength; ++i) {
    if (asciiLower(data[i]) != static_cast<uint8_t>(DiscoveryPacket::kTag[i])) return false;
  }
  return true;
}

void putTag(BytesWriter& writer, uint8_t kind) {
  writer.putBytes(0, reinterpret_cast<const uint8_t*>(DiscoveryPacket::kTag), DiscoveryPacket::kTagLength);
  writer.putInt8(writer.position(), kind);
}

}  // namespace

Bytes DiscoveryPacket::shortPacket(uint8_t kind) {
  Bytes packet(kShortLength);
  BytesWriter writer(packet);
  putTag(writer, kind);
  writer.putInt8(writer.position(), 0);
  return writer.complete() ? packet : Bytes();
}

Bytes DiscoveryPacket::announcement(os::Utf16View name, int32_t payloadLength, const void* payload) {
  if (payloadLength < 0 || (payloadLength > 0 && !payload)) return Bytes();
  // In 64 bits: a name of any length cannot wrap the sum.
  const int64_t size = int64_t{kBodyOffset} + 2 + payloadLength + 2 * (static_cast<int64_t>(name.size()) + 1);
  // The sum is 25 + N + 2L: 6 payload bytes and a 3-unit name give 37. Staying within 10,239 also
  // makes the cast to int32_t exact and lets two bytes hold the length.
  if (size > kMaxLength) return Bytes();
  Bytes packet(static_cast<int32_t>(size));
  BytesWriter writer(packet);
  putTag(writer, kAnnounce);
  writer.putInt8(writer.position(), static_cast<uint8_t>(payloadLength));
  writer.putInt8(writer.position(), static_cast<uint8_t>(payloadLength >> 8));
  writer.putBytes(writer.position(), static_cast<const uint8_t*>(payload), payloadLength);
  for (const os::Utf16Char unit : name) {
    const auto u = static_cast<uint16_t>(unit);
    writer.putInt8(writer.position(), static_cast<uint8_t>(u));
    writer.putInt8(writer.position(), static_cast<uint8_t>(u >> 8));
  }
  writer.putInt8(writer.position(), 0);
  writer.putInt8(writer.position(), 0);
  return writer.complete() ? packet : Bytes();
}

DiscoveryPacket::Kind DiscoveryPacket::classify(const uint8_t* data, int32_t length) {
  if (!data || length < kShortLength || length > kMaxLength || !tagMatches(data)) return Kind::kDropped;
  switch (data[kKindOffset]) {
    case kQuery:
      return Kind::kQuery;
    case kBye:
      return Kind::kBye;
    case kAnnounce: {
      Announcement ignored;
      return readAnnouncement(data + kBodyOffset, length - kBodyOffset, ignored) ? Kind::kAnnounce
                                                                                  : Kind::kBadAnnounce;
    }
    default:
      return Kind::kOther;
  }
}

bool DiscoveryPacket::readAnnouncement(const uint8_t* body, int32_t bodyLength, Announcement& out) {
  out = Announcement();
  BytesReader reader(body, bodyLength);
  const uint8_t low = reader.readUInt8();
  const uint8_t high = reader.readUInt8();
  const auto payloadLength = static_cast<uint16_t>(low | (high << 8));
  const uint8_t* payload = reader.readSpan(payloadLength);
  // One check covers both length bytes and the payload; a 22-byte announcement has a one-byte body
  // and fails here.
  if (!reader.ok()) return false;
  const uint8_t* name = body + reader.position();
  int32_t units = 0;
  // Takes two bytes a pass, so it stops at a zero unit or at the end of the body; bytes behind the
  // terminator are not looked at.
  for (;;) {
    const uint8_t* unit = reader.readSpan(2);
    if (!reader.ok()) return false;
    if (unit[0] == 0 && unit[1] == 0) break;
    ++units;
  }
  out.payloadLength = payloadLength;
  out.payload = payload;
  out.name = name;
  out.nameUnits = units;
  return true;
}

// Low byte first: 0x16, 0x04 becomes 0x0416. The bytes are read in place, so the buffer given to
// readAnnouncement must still be unchanged.
os::Utf16String DiscoveryPacket::nameOf(const Announcement& announcement) {
  os::Utf16String name;
  name.reserve(static_cast<size_t>(announcement.nameUnits));
  for (int32_t i = 0; i < announcement.nameUnits; ++i) {
    const uint8_t* unit = announcement.name + 2 * i;
    name.push_back(static_cast<os::Utf16Char>(unit[0] | (unit[1] << 8)));
  }
  return name;
}

}  // namespace quillora::net
