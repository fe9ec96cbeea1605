// The 39 plain exports: each takes the device made by CreateQm80Device and works on its
// client handle. All exports of one device are called from the thread that opened it.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "devicelib/exports/CQm80DeviceC.h"
#include "devicelib/exports/LibraryPort.h"
#include "devicelib/exports/rules/PreviewCamera.h"
#include "devicelib/exports/rules/Qm80Flat.h"
#include "devicelib/handle/Qm8Hid.h"
#include "devicelib/handle/Qm8HidErrors.h"

using qm8_hid_library::CQm80DeviceC;
using qm8_hid_library::CQm80Handle;

namespace {

// This is 8704 in decimal. It is a plain constant, so Qm80GetVersion can answer without a device.
constexpr uint16_t kVersion = 0x2200;
// Qm80Open and Qm80EnumDevice share this interface number, so the devices one lists are those the
// other looks among.
constexpr int32_t kOpenInterface = 1;
constexpr size_t kDevPathBytes = 512;

// Runs before a device is created and before Qm80EnumDevice, either of which can be a caller's
// first call, so that the HID code has its port before it is asked for devices.
void UseLibraryPort() { qm8_hid_library::Qm8HidUsePort(&qm8_hid_library::LibraryPort()); }

// The device behind a handle; a null handle sets the invalid-parameter error.
CQm80DeviceC* Device(void* handle) {
  // The null is passed back as well as reported, so the caller still has to test the result before
  // using it.
  if (!handle) qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorInvalidParameter);
  return static_cast<CQm80DeviceC*>(handle);
}

// The enumeration Qm80GetDevPath reads, process-wide like its buffer.
CQm80Handle& Enumerator() {
  // Held by pointer and not deleted, so no destructor runs for it while the process shuts down.
  static CQm80Handle* enumerator = new CQm80Handle();  // lives until the process ends
  return *enumerator;
}

// Qm80GetDevPath returns a pointer to this buffer, so its next call overwrites the text a caller
// may still hold.
char g_devPath[kDevPathBytes];

// A clear bit and a null handle both give 0, but the null handle also sets the error.
int GetBit(void* handle, int32_t bit) {
  CQm80DeviceC* device = Device(handle);
  return device && (device->Handle().GetInstantMask() & bit) ? 1 : 0;
}

// Exactly 1 sets the bit and other values, such as 2 or -1, clear it: with mask 5 and bit 2, a 1
// gives 7 and a 0 leaves 5. SetInstantMode takes three values at once, so the time and the extra
// value are read back and passed on unchanged.
int SetBit(void* handle, int32_t bit, BOOL on) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  CQm80Handle& h = device->Handle();
  const int32_t mask = on == 1 ? (h.GetInstantMask() | bit) : (h.GetInstantMask() & ~bit);
  return h.SetInstantMode(mask, h.GetTime(), h.GetExtra());
}

// The hexadecimal id of `digits` characters after `key` in a lower-case path; 0 without.
uint32_t PathId(const std::string& path, const char* key, size_t digits) {
  // In a path holding "vid_2200", the key "vid_" with 4 digits cuts out "2200", and the result is
  // 0x2200.
  const size_t at = path.find(key);
  if (at == std::string::npos) return 0;
  const std::string hex = path.substr(at + std::strlen(key), digits);
  char* end = nullptr;
  const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
  // The length test refuses a path that ends early, as "vid_2" does. The end test refuses text
  // where strtoul stopped at a character that is not hexadecimal.
  return hex.size() == digits && end && *end == '\0' ? static_cast<uint32_t>(value) : 0;
}

// The cast is needed because tolower is undefined for negative values other than EOF, and a byte
// above 127 is negative where char is signed.
std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

extern "C" {

// A failed allocation gives null instead of an exception, which a C caller could not catch. The
// caller owns the result and frees it with DestroyQm80Device.
void* QM80_CDECL CreateQm80Device(const Qm80DeviceCallbacks* callbacks) {
  UseLibraryPort();
  return new (std::nothrow) CQm80DeviceC(callbacks, qm8_hid_library::LibraryMonitors());
}

// A null handle does nothing here and, unlike in most other exports, sets no error.
void QM80_CDECL DestroyQm80Device(void* handle) {
  delete static_cast<CQm80DeviceC*>(handle);
}

int QM80_CDECL Qm80IsOpen(void* handle) {
  CQm80DeviceC* device = Device(handle);
  return device && device->Handle().IsOpen() ? 1 : 0;
}

int QM80_CDECL Qm80Open(void* handle, uint16_t vid, uint16_t pid) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // Index 0 asks for the first device with these ids, and a result other than 1 is reported as 0.
  return device->Handle().OpenDevice(device, vid, pid, kOpenInterface, 0) == 1 ? 1 : 0;
}

int QM80_CDECL Qm80OpenWithDevPath(void* handle, const char* path) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  if (!path) {
    qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorInvalidParameter);
    return 0;
  }
  const std::string wanted = Lower(path);
  // A field that is absent or cut short becomes 0. The ids only narrow the enumeration; the
  // comparison of whole paths below decides which device is opened.
  const uint16_t vid = static_cast<uint16_t>(PathId(wanted, "vid_", 4));
  const uint16_t pid = static_cast<uint16_t>(PathId(wanted, "pid_", 4));
  const int32_t interfaceNumber = static_cast<int32_t>(PathId(wanted, "mi_", 2));
  const int count = qm8_hid_library::Qm8HidEnumDevice(vid, pid, interfaceNumber);
  // The matching index goes straight to OpenDevice, so nothing may enumerate again in between. A
  // match whose opening fails returns at once, and the no-device error is left for the case where
  // no path matched.
  for (int index = 0; index < count; ++index) {
    const qm8_hid_library::Qm8DeviceInfo* info =
        qm8_hid_library::Qm8HidGetDeviceInfo(vid, pid, interfaceNumber, index);
    if (info && Lower(info->path) == wanted)
      return device->Handle().OpenDevice(device, vid, pid, interfaceNumber, index) == 1 ? 1 : 0;
  }
  qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorNoDeviceCode);
  return 0;
}

int QM80_CDECL Qm80Close(void* handle, BOOL notify) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // The notification comes before CloseDevice so that it reads the device information of the
  // handle before it is closed. It is sent for a closed device too.
  if (notify) device->OnClose(device->Handle().GetDeviceInfo());
  device->Handle().CloseDevice();
  return 1;
}

int QM80_CDECL Qm80GetLastError(void* handle) {
  // This test bypasses Device(), so asking for the error with a null handle does not itself set
  // one.
  if (!handle) return qm8_hid_library::kQm80ErrorUnknown;
  return static_cast<CQm80DeviceC*>(handle)->Handle().GetLastError();
}

int QM80_CDECL Qm80EnumDevice(uint16_t vid, uint16_t pid) {
  UseLibraryPort();
  return Enumerator().EnumDevice(vid, pid, kOpenInterface);
}

// One process-wide buffer, as callers expect: not for two threads at once.
const char* QM80_CDECL Qm80GetDevPath(int index) {
  const char* path = Enumerator().GetDevPath(index);
  // A missing path becomes an empty string, so the caller never receives null. Text beyond 511
  // characters is cut to leave room for the terminator.
  std::snprintf(g_devPath, sizeof(g_devPath), "%s", path ? path : "");
  return g_devPath;
}

// Under cdecl the caller removes its own arguments, so whatever is passed here can be ignored.
int QM80_CDECL Qm80GetVersion(...) { return kVersion; }

void QM80_CDECL Qm80SetDeviceData(void*, int, int) {}

int QM80_CDECL Qm80QueryFirmwareVersion(void* handle, int part) {
  static const uint16_t kPartCodes[] = {0x1000, 0x2000, 0x4000, 0xA000, 0xC000};
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // A part outside 0 to 4 still sends a query, with code 0: part 4 asks with 0xC000, part 5 with
  // 0.
  const uint16_t code = part >= 0 && part < 5 ? kPartCodes[part] : 0;
  return device->Handle().QueryFirmwareVersion(code);
}

int QM80_CDECL Qm80SendCommand(void* handle, const char* text, BOOL async, int timeoutMs) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  if (!text) {
    qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorInvalidParameter);
    return 0;
  }
  if (std::strstr(text, "sideview")) {
    // A sub-camera's command chooses the sub-camera's rows, not its main camera's.
    const int camera = qm8_hid_library::SideViewCamera(text);
    // A negative result leaves the earlier choice in place. The camera is set before the command
    // is sent, so rows that follow it find the new choice.
    if (camera >= 0) device->SetPreviewCamera(camera);
  }
  return device->Handle().SendCommand(text, async, static_cast<uint16_t>(timeoutMs));
}

int QM80_CDECL Qm80EnableTouch(void* handle, BOOL enable, BOOL async, int timeoutMs) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Handle().EnableTouch(enable, async, timeoutMs) : 0;
}

int QM80_CDECL Qm80EnableMouse(void* handle, BOOL enable, BOOL, int) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Handle().EnableMouse(enable) : 0;
}

int QM80_CDECL Qm80SetCamMode(void* handle, int mode, BOOL async, int timeoutMs) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // The subtraction turns the four side-view modes into cameras 0 to 3, used both for the preview
  // and for the command. A mode outside these and cmDetectionCamAll sends nothing and returns 0
  // without setting an error.
  if (mode >= cmSideViewCam1 && mode <= cmSideViewCam2_1) {
    // Cameras 0..3 as the side-view commands number them: a sub-camera's rows carry
    // its main camera's digit and "-1".
    device->SetPreviewCamera(mode - 1);
    return device->Handle().SetSideView(mode - 1, async, timeoutMs);
  }
  if (mode == cmDetectionCamAll) return device->Handle().SetDetectionAll(async, timeoutMs);
  return 0;
}

int QM80_CDECL Qm80UseTopMostApplication(void* handle, BOOL use) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Handle().UseTopMostApplication(use) : 0;
}

int QM80_CDECL Qm80GetFeasibleGestureMask(void* handle) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Handle().GetExtra() : 0;
}

int QM80_CDECL Qm80SetFeasibleGestureMask(void* handle, int mask) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // This is the extra value that SetBit and Qm80SetExpirationTime read back and hand to
  // SetInstantMode.
  device->Handle().SetExtra(mask);
  return 1;
}

int QM80_CDECL Qm80GetTargetMonitor(void* handle) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Monitors().GetTarget() : 0;
}

int QM80_CDECL Qm80SetTargetMonitor(void* handle, int index) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  device->Monitors().SetTarget(index);
  return 1;
}

// The seven pairs below differ only in the bit they pass, so the rules for null handles and for
// values other than 1 are those of GetBit and SetBit.
int QM80_CDECL Qm80GetReportMessage(void* h) { return GetBit(h, CQm80Handle::kReportMessage); }
int QM80_CDECL Qm80SetReportMessage(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportMessage, on);
}
int QM80_CDECL Qm80GetReportCommand(void* h) { return GetBit(h, CQm80Handle::kReportCommand); }
int QM80_CDECL Qm80SetReportCommand(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportCommand, on);
}
int QM80_CDECL Qm80GetReportView(void* h) { return GetBit(h, CQm80Handle::kReportView); }
int QM80_CDECL Qm80SetReportView(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportView, on);
}
int QM80_CDECL Qm80GetReportObject(void* h) { return GetBit(h, CQm80Handle::kReportObject); }
int QM80_CDECL Qm80SetReportObject(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportObject, on);
}
int QM80_CDECL Qm80GetReportTouchPoint(void* h) {
  return GetBit(h, CQm80Handle::kReportTouchPoint);
}
int QM80_CDECL Qm80SetReportTouchPoint(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportTouchPoint, on);
}
int QM80_CDECL Qm80GetReportGesture(void* h) { return GetBit(h, CQm80Handle::kReportGesture); }
int QM80_CDECL Qm80SetReportGesture(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportGesture, on);
}
int QM80_CDECL Qm80GetReportDevice(void* h) { return GetBit(h, CQm80Handle::kReportDevice); }
int QM80_CDECL Qm80SetReportDevice(void* h, BOOL on) {
  return SetBit(h, CQm80Handle::kReportDevice, on);
}

int QM80_CDECL Qm80GetExpirationTime(void* handle) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->Handle().GetTime() : 0;
}

// Times above 32767 ms would go out negative and stop the renewal: refused.
int QM80_CDECL Qm80SetExpirationTime(void* handle, uint16_t timeMs) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // 32767 still passes, while 32768 would read as -32768 in signed 16 bits.
  if (timeMs > 32767) {
    qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorInvalidParameter);
    return 0;
  }
  CQm80Handle& h = device->Handle();
  return h.SetInstantMode(h.GetInstantMask(), timeMs, h.GetExtra());
}

HWND QM80_CDECL Qm80GetMsgWndHandle(void* handle) {
  CQm80DeviceC* device = Device(handle);
  return device ? device->GetMsgWnd() : nullptr;
}

int QM80_CDECL Qm80SetTouchReportCoordinate(void* handle, int mode) {
  CQm80DeviceC* device = Device(handle);
  if (!device) return 0;
  // The value is checked while it is still an int, so the cast below yields one of the two named
  // modes.
  if (mode != NormalizedDeviceCoordinate && mode != ScreenCoordinate) {
    qm8_hid_library::Qm8SetLastError(qm8_hid_library::kQm80ErrorInvalidParameter);
    return 0;
  }
  device->SetCoordinate(static_cast<TouchCoordinate>(mode));
  return 1;
}

}  // extern "C"
