/* The device library's plain interface: the callback table, the records the callbacks
   get, and the codes of its 39 exported functions. Plain C, so that any program (and
   the C test program) can use it; every record is packed, the same in 32 and 64 bits
   except where a pointer is part of it. */
#ifndef QM80_FLAT_H
#define QM80_FLAT_H

#include <stdint.h>

#if defined(_WIN32)
#define QM80_CDECL __cdecl
#else
#define QM80_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* The information record of the opened interface (the HID layer's own record). */
typedef struct Qm80DeviceInfo {
  char path[512];
  uint16_t vid;
  uint16_t pid;
  int32_t interfaceNumber;
  int32_t index;
  uint16_t usagePage;
  uint16_t usage;
} Qm80DeviceInfo;

enum TouchEventFlag { tfMove = 1, tfDown = 2, tfUp = 4 };
enum TouchCoordinate { NormalizedDeviceCoordinate = 0, ScreenCoordinate = 1 };
enum CameraMode {
  cmSideViewCam1 = 1,
  cmSideViewCam2 = 2,
  cmSideViewCam1_1 = 3,
  cmSideViewCam2_1 = 4,
  cmDetectionCamAll = 20
};

enum Qm80ErrorCode {
  Qm80ErrorNone = 0,
  Qm80ErrorNoDevice = -1,
  Qm80ErrorFirmwareDownload = -2,
  Qm80ErrorTimeout = -3,
  Qm80ErrorSyncObjOverflow = -4,
  Qm80ErrorAlreadyOpened = -5,
  Qm80ErrorDeviceBusy = -6,
  Qm80ErrorNotSupport = -7,
  Qm80ErrorSendFail = -8,
  Qm80ErrorInvalidParameter = -9,
  Qm80ErrorAccessDenied = -10,
  Qm80ErrorUnknown = -20
};

typedef struct Qm80TouchPoint {
  int32_t X, Y, Width, Height, Flag;
} Qm80TouchPoint;

typedef struct Qm80TouchPointList {
  uint16_t count;
  Qm80TouchPoint* points;
} Qm80TouchPointList;

typedef struct Qm80RangeI {
  int32_t Start, End;
} Qm80RangeI;

typedef struct Qm80RangeF {
  float Start, End;
} Qm80RangeF;

typedef struct Qm80GestureRecord {
  uint8_t GroupId;
  int32_t Gesture;
  int32_t FeasibleGestureMask;
  int32_t X, Y, Width, Height;
  float Zoom;
  char Message[100];
  uint8_t IsZoom;
} Qm80GestureRecord;

typedef struct Qm80VersionRecord {
  uint16_t nvVersion;
  uint16_t major;
  uint16_t minor;
  uint16_t modelNumber;
  char date[11]; /* no terminator */
  char time[8];  /* no terminator */
} Qm80VersionRecord;

/* The sensor's device packet, as it sends it. */
typedef struct Qm80DevicePacketRecord {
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
} Qm80DevicePacketRecord;

#pragma pack(pop)

/* Every callback gets the table's user data as its last argument; records and names
   are valid only during the call. */
typedef void(QM80_CDECL* Qm80OpenCallback)(const Qm80DeviceInfo* info, void* user);
typedef void(QM80_CDECL* Qm80FirmwareDownloadCallback)(const Qm80DeviceInfo* info, uint8_t state, void* user);
typedef void(QM80_CDECL* Qm80TptCallback)(const Qm80DeviceInfo* info, uint16_t tick, int guessObjCount,
                                          const Qm80TouchPointList* points, void* user);
typedef void(QM80_CDECL* Qm80PrvCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name, int width,
                                          int height, uint16_t bitsPerPixel, const uint32_t* pixels, void* user);
typedef void(QM80_CDECL* Qm80MsgCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                                          const char* text, void* user);
typedef void(QM80_CDECL* Qm80RspCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name, int packetId,
                                          uint8_t final, const char* text, void* user);
typedef void(QM80_CDECL* Qm80CmdCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name, int packetId,
                                          const char* text, void* user);
typedef void(QM80_CDECL* Qm80LineCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                                           uint8_t camera, uint16_t lineLength, const uint8_t* line, void* user);
typedef void(QM80_CDECL* Qm80RangeICallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                                             uint8_t camera, const Qm80RangeI* ranges, uint16_t count, void* user);
typedef void(QM80_CDECL* Qm80RangeFCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                                             uint8_t camera, const Qm80RangeF* ranges, uint16_t count, void* user);
typedef void(QM80_CDECL* Qm80GstCallback)(const Qm80DeviceInfo* info, uint16_t tick, const Qm80GestureRecord* gesture,
                                          void* user);
typedef void(QM80_CDECL* Qm80VerCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name,
                                          const Qm80VersionRecord* version, void* user);
typedef void(QM80_CDECL* Qm80DvcCallback)(const Qm80DeviceInfo* info, uint16_t tick, const char* name, uint8_t type,
                                          const Qm80DevicePacketRecord* packet, void* user);

/* Entry i at i pointer widths: 68 bytes in 32 bits, 136 in 64. Every entry may be null. */
typedef struct Qm80DeviceCallbacks {
  void* user;
  Qm80OpenCallback Open;
  Qm80OpenCallback Close;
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
} Qm80DeviceCallbacks;

#ifdef __cplusplus
}
#endif

#endif /* QM80_FLAT_H */
