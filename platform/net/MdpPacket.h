// The MDP datagram: one header byte (bit 7 set, a kind in bits 6-4, a code or close
// reason in bits 3-0), then the payload. Senders keep payloads within kMaxPayload bytes;
// receivers read at most kMaxDatagram bytes and drop anything longer.
#pragma once

#include <cstdint>

namespace quillora::net {

class MdpPacket {
 public:
  static constexpr uint8_t kConnect = 0x80;    // client: the hello
  static constexpr uint8_t kReply = 0x81;      // server: a reply
  static constexpr uint8_t kData = 0x82;       // client: data
  static constexpr uint8_t kAccept = 0x8F;     // server: the client is accepted
  static constexpr uint8_t kKeepAlive = 0xE0;  // client asks, server answers
  static constexpr uint8_t kClose = 0xF0;      // either end, plus the reason

  static constexpr int32_t kMaxPayload = 4096;
  static constexpr int32_t kMaxDatagram = kMaxPayload + 1;

  // Close reasons.
  static constexpr uint8_t kReasonAnswer = 0;   // the answer to a close; a close the peer sent
  static constexpr uint8_t kReasonOwnSide = 1;  // close() or stop() of this end
  static constexpr uint8_t kReasonTimeOut = 2;  // a time-out, or a refusal by the server's owner

  static bool isClose(uint8_t header) { return (header & 0xF0) == kClose; }
  static uint8_t reasonOf(uint8_t header) { return header & 0x0F; }
  // The close header for a reason; only its low four bits fit in the header.
  static uint8_t closeHeader(uint8_t reason) { return static_cast<uint8_t>(kClose | (reason & 0x0F)); }

  // A payload length the senders take: 0 to kMaxPayload bytes. (Null data sends the
  // header alone, whatever the length says.)
  static bool lengthFits(int32_t length) { return length >= 0 && length <= kMaxPayload; }
};

}  // namespace quillora::net
