#pragma once
// The decoded sensor packet that the codec hands upward: a packed record of a 14-byte head
// and a payload laid out by kind. The codec builds it on its stack; a notify copies what
// it keeps.
#include <cstddef>
#include <cstdint>

namespace qm8_hid_library {

enum MmPacketKind : uint16_t {
  kMmMsg = 0,
  kMmObj = 1,
  kMmObc = 2,
  kMmDtc = 3,
  kMmIrd = 4,
  kMmItd = 5,
  kMmPrv = 6,
  kMmCmd = 7,
  kMmRsp = 8,  // RSP and RSC; the payload's final byte tells them apart
  kMmRse = 9,
  kMmStt = 10,
  kMmDvc = 11,
  kMmTpt = 12,
  kMmGst = 13,
  kMmVer = 14,
};

constexpr size_t kMmPacketBytes = 8192;
constexpr size_t kMmHeadBytes = 14;

#pragma pack(push, 1)
struct MmPacket {
  uint16_t kind;
  uint16_t tick;
  char name[8];
  uint16_t size;  // head plus payload
  uint8_t payload[kMmPacketBytes - kMmHeadBytes];
};

// The DVC payload, as the sensor sends it.
struct Qm80DevicePacket {
  uint8_t Flag;
  uint8_t TouchObjectCount;
  uint8_t MouseButtons;
  uint8_t MouseWheel;
  uint16_t MousePosX;
  uint16_t MousePosY;
  float TouchPosX;
  float TouchPosY;
  uint8_t KeyboardModifier;
  uint8_t KeyboardReserved;
  uint8_t KeyboardKeys[6];
};
#pragma pack(pop)

static_assert(sizeof(MmPacket) == kMmPacketBytes, "MmPacket is packed");
static_assert(offsetof(MmPacket, payload) == kMmHeadBytes, "MmPacket head is 14 bytes");
static_assert(sizeof(Qm80DevicePacket) == 24, "Qm80DevicePacket is packed");

}  // namespace qm8_hid_library
