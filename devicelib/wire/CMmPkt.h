#pragma once
// The sensor's packet codec: reassembles 64-byte input reports into packets, checks their
// CRC, decodes them into MmPacket records for the notify, and builds the text command
// packet. One per device handle; it works on fixed buffers and allocates nothing.
#include <cstddef>
#include <cstdint>

#include "devicelib/wire/MmPacket.h"

namespace qm8_hid_library {

class CMmPkt {
 public:
  class IMmPktNotify {
   public:
    // Asked for every complete short CMD/RSP/RSC/RSE packet before it is decoded.
    virtual bool IsAwaited(uint8_t packetId) = 0;
    // After decoding such a packet when it was awaited, even when it gave no record.
    virtual void OnAnswered(uint8_t packetId) = 0;
    // After decoding every other complete short packet.
    virtual void OnPacketWord(uint16_t packetWord) = 0;
    // One decoded record; valid only during the call.
    virtual void OnPacket(const MmPacket& record, bool awaited) = 0;
    virtual void OnFirmwareKind(uint16_t partBits, uint16_t value) = 0;
    virtual ~IMmPktNotify() = default;
  };

  static constexpr size_t kShortBytes = 512;
  static constexpr size_t kLongBytes = 4096;
  static constexpr size_t kCommandBytes = 512;
  static constexpr size_t kCommandTextMax = kCommandBytes - 11;

  explicit CMmPkt(IMmPktNotify* notify = nullptr) : m_notify(notify) {}
  CMmPkt(const CMmPkt&) = delete;
  CMmPkt& operator=(const CMmPkt&) = delete;

  void SetNotify(IMmPktNotify* notify) { m_notify = notify; }

  // Forgets any packet half received. Not while reports are being fed.
  void Reset();

  // Feeds one input report; reports of any length other than 64 are ignored.
  void OnReport(const uint8_t* report, size_t length);

  // Builds the CMD packet (word 0x1007, tick 0, packet id, text, NUL, CRC) in the build
  // area and returns it with its length, valid until the next call; null for a text
  // longer than kCommandTextMax.
  const uint8_t* BuildCommand(const char* text, size_t length, uint8_t packetId, size_t* packetLength);

  // Short packets dropped for a bad CRC, over every codec of the process.
  static uint32_t BadCrcCount();

 private:
  void OnShortComplete();
  void OnLongComplete();
  // Decodes a packet without its CRC; dataBase > 0 marks a long data packet whose head
  // ends there and whose data block follows up to length.
  void Decode(const uint8_t* packet, size_t length, size_t dataBase, bool awaited);
  void DecodeLineData(const uint8_t* packet, size_t head, size_t length, uint16_t type);
  void DecodePictureRow(const uint8_t* packet, size_t head, size_t length);
  void ResetLong();

  IMmPktNotify* m_notify;  // not owned
  uint8_t m_short[kShortBytes] = {};
  uint16_t m_shortFill = 0;
  uint8_t m_long[kLongBytes] = {};
  uint16_t m_longFill = 0;
  uint16_t m_expectedData = 0;  // 0: no data block awaited
  uint16_t m_dataBase = 0;
  uint8_t m_command[kCommandBytes] = {};
};

}  // namespace qm8_hid_library
