// The LAN discovery datagram: a 20-byte tag, a kind byte, then for a query or a bye one
// zero byte, for an announcement a little-endian payload length N, N payload bytes and
// the sender's name in UTF-16LE with its terminating zero. Builds packets and checks
// received datagrams, which come from anyone on the network.
#pragma once

#include <cstdint>

#include "os/Utf16.h"
#include "platform/Bytes.h"

namespace quillora::net {

class DiscoveryPacket {
 public:
  static constexpr int32_t kTagLength = 20;
  static const char kTag[kTagLength + 1];  // "quillora:lancast:v1/"; sent without the terminator

  static constexpr uint8_t kQuery = '?';
  static constexpr uint8_t kBye = '.';
  static constexpr uint8_t kAnnounce = '@';

  static constexpr int32_t kKindOffset = 20;
  // Where an announcement's length field starts: what the listener is handed.
  static constexpr int32_t kBodyOffset = 21;
  // A query and a bye; also the least that a datagram must hold to be taken.
  static constexpr int32_t kShortLength = 22;
  // The longest datagram a receiver takes; the receive buffer is one byte larger, so a
  // datagram that fills it is known to be too long.
  static constexpr int32_t kMaxLength = 10239;
  static constexpr int32_t kReceiveBuffer = 10240;

  // The 22-byte query or bye (kind kQuery or kBye).
  static Bytes shortPacket(uint8_t kind);

  // The announcement of name (UTF-16, without terminator) with payloadLength bytes of
  // payload; an empty buffer when payloadLength is negative, the payload is null while
  // payloadLength is not 0, or the packet would be longer than kMaxLength (no receiver
  // would take it).
  static Bytes announcement(os::Utf16View name, int32_t payloadLength, const void* payload);

  enum class Kind {
    kDropped,       // shorter than 22 bytes, longer than kMaxLength, or not our tag
    kQuery,
    kBye,
    kAnnounce,      // its length and name lie within the datagram
    kBadAnnounce,   // an announcement whose payload or name runs past the datagram
    kOther,         // our tag with a kind byte that is none of the three
  };

  // Classifies a received datagram of length bytes. The tag is compared without regard
  // to ASCII letter case.
  static Kind classify(const uint8_t* data, int32_t length);

  // The fields of an announcement body: the bytes from kBodyOffset to the end of the
  // datagram.
  struct Announcement {
    uint16_t payloadLength = 0;
    const uint8_t* payload = nullptr;  // not owned; payloadLength bytes
    const uint8_t* name = nullptr;     // not owned; nameUnits UTF-16LE code units, then 0x0000
    int32_t nameUnits = 0;
  };
  // False when the payload or the name's terminator lies beyond bodyLength bytes.
  static bool readAnnouncement(const uint8_t* body, int32_t bodyLength, Announcement& out);
  static os::Utf16String nameOf(const Announcement& announcement);
};

}  // namespace quillora::net
