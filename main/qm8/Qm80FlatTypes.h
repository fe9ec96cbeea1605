// The device library's flat interface as its callers see it across the DLL boundary: the
// records its callbacks hand over and the callback table given to CreateQm80Device. The
// main library only loads the library by name, so it declares the layout itself.
#pragma once

#include <cstdint>

namespace qm8 {

#pragma pack(push, 1)
struct Qm8DeviceInfo {
  char path[512];
  uint16_t vid;
  uint16_t pid;
  int32_t interfaceNumber;
  int32_t index;
  uint16_t usagePage;
  uint16_t usage;
};

enum TouchEventFlag : int32_t { tfMove = 1, tfDown = 2, tfUp = 4 };

struct Qm80TouchPoint {
  int32_t X, Y, Width, Height, Flag;
};

struct Qm80TouchPointList {
  uint16_t count;
  Qm80TouchPoint* points;
};

struct Qm80RangeI {
  int32_t Start, End;
};

struct Qm80RangeF {
  float Start, End;
};

struct Qm80GestureRecord {
  uint8_t GroupId;
  int32_t Gesture;
  int32_t FeasibleGestureMask;
  int32_t X, Y, Width, Height;
  float Zoom;
  char Message[100];
  uint8_t IsZoom;
};

struct Qm80VersionRecord {
  uint16_t NvVersion;
  uint16_t Major;
  uint16_t Minor;
  uint16_t Model;
  char Date[11];  // no terminator
  char Time[8];   // no terminator
};
#pragma pack(pop)

// Never called by the library; only its pointer type is needed.
struct Qm80DevicePacket;

// The callbacks: caller cleans the stack, the user data comes last.
using Qm80OpenCallback = void(__cdecl*)(const Qm8DeviceInfo* info, void* user);
using Qm80CloseCallback = void(__cdecl*)(const Qm8DeviceInfo* info, void* user);
using Qm80FirmwareDownloadCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint8_t state, void* user);
using Qm80TptCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, int32_t guessObjCount,
                                       const Qm80TouchPointList* points, void* user);
using Qm80PrvCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t width,
                                       int32_t height, uint16_t bitsPerPixel, const uint32_t* pixels, void* user);
using Qm80MsgCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text,
                                       void* user);
using Qm80RspCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t packetId,
                                       uint8_t final, const char* text, void* user);
using Qm80CmdCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int32_t packetId,
                                       const char* text, void* user);
using Qm80LineCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                                        uint16_t length, const uint8_t* data, void* user);
using Qm80RangeICallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                                          const Qm80RangeI* ranges, uint16_t count, void* user);
using Qm80RangeFCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t camera,
                                          const Qm80RangeF* ranges, uint16_t count, void* user);
using Qm80GstCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const Qm80GestureRecord* gesture,
                                       void* user);
using Qm80VerCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name,
                                       const Qm80VersionRecord* version, void* user);
using Qm80DvcCallback = void(__cdecl*)(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t type,
                                       const Qm80DevicePacket* packet, void* user);

// One entry per pointer-sized slot, in this order.
struct Qm80DeviceCallbacks {
  void* user;
  Qm80OpenCallback Open;
  Qm80CloseCallback Close;
  Qm80FirmwareDownloadCallback FirmwareDownload;
  Qm80TptCallback TPT;
  Qm80PrvCallback PRV;
  Qm80MsgCallback MSG;
  Qm80RspCallback RSP;
  Qm80CmdCallback CMD;
  Qm80LineCallback IRD;
  Qm80LineCallback ITD;
  Qm80RangeICallback DTC;
  Qm80RangeFCallback OBJ;
  Qm80RangeFCallback OBC;
  Qm80GstCallback GST;
  Qm80VerCallback VER;
  Qm80DvcCallback DVC;
};

static_assert(sizeof(Qm8DeviceInfo) == 528, "the device record is packed, the same in both builds");
static_assert(sizeof(Qm80TouchPointList) == 2 + sizeof(void*), "count, then the pointer, packed");
static_assert(sizeof(Qm80GestureRecord) == 130, "the gesture record is packed");
static_assert(sizeof(Qm80VersionRecord) == 27, "the version record is packed");
static_assert(sizeof(Qm80DeviceCallbacks) == 17 * sizeof(void*), "one pointer-sized slot per entry");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(Qm80DeviceCallbacks) == 68, "the 32-bit table is 68 bytes");
static_assert(sizeof(Qm80TouchPointList) == 6, "the 32-bit list is 6 bytes");
#endif

}  // namespace qm8
