// The device library "MvtdQm802_x86.dll" next to the running program, bound by name: its
// 39 exports, the usable flag and the one device handle of the process. Loaded on first
// use from the UI thread, never while the loader lock is held (a DllMain or static
// initialisation that loads a library can deadlock against another thread's load).
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/qm8/Qm80FlatTypes.h"

namespace qm8 {

using Qm80Handle = void*;

// The exports in their ordinal order; every one caller-cleans.
struct Qm80Exports {
  Qm80Handle(__cdecl* CreateQm80Device)(const Qm80DeviceCallbacks* callbacks);
  void(__cdecl* DestroyQm80Device)(Qm80Handle handle);
  int32_t(__cdecl* Qm80IsOpen)(Qm80Handle handle);
  int32_t(__cdecl* Qm80Open)(Qm80Handle handle, uint16_t vid, uint16_t pid);
  int32_t(__cdecl* Qm80OpenWithDevPath)(Qm80Handle handle, const char* path);
  int32_t(__cdecl* Qm80Close)(Qm80Handle handle, int32_t notify);
  int32_t(__cdecl* Qm80GetLastError)(Qm80Handle handle);
  int32_t(__cdecl* Qm80EnumDevice)(uint16_t vid, uint16_t pid);
  const char*(__cdecl* Qm80GetDevPath)(int32_t index);
  int32_t(__cdecl* Qm80GetVersion)(Qm80Handle handle);
  void(__cdecl* Qm80SetDeviceData)(Qm80Handle handle, int32_t id, int32_t extra);
  int32_t(__cdecl* Qm80QueryFirmwareVersion)(Qm80Handle handle, int32_t part);
  int32_t(__cdecl* Qm80SendCommand)(Qm80Handle handle, const char* text, int32_t async, int32_t timeoutMs);
  int32_t(__cdecl* Qm80EnableTouch)(Qm80Handle handle, int32_t enable, int32_t async, int32_t timeoutMs);
  int32_t(__cdecl* Qm80EnableMouse)(Qm80Handle handle, int32_t enable, int32_t async, int32_t timeoutMs);
  int32_t(__cdecl* Qm80SetCamMode)(Qm80Handle handle, int32_t mode, int32_t async, int32_t timeoutMs);
  int32_t(__cdecl* Qm80UseTopMostApplication)(Qm80Handle handle, int32_t use);
  int32_t(__cdecl* Qm80GetFeasibleGestureMask)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetFeasibleGestureMask)(Qm80Handle handle, int32_t mask);
  int32_t(__cdecl* Qm80GetTargetMonitor)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetTargetMonitor)(Qm80Handle handle, int32_t index);
  int32_t(__cdecl* Qm80GetReportMessage)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportMessage)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportCommand)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportCommand)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportView)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportView)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportObject)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportObject)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportTouchPoint)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportTouchPoint)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportGesture)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportGesture)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetReportDevice)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetReportDevice)(Qm80Handle handle, int32_t on);
  int32_t(__cdecl* Qm80GetExpirationTime)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetExpirationTime)(Qm80Handle handle, uint16_t ms);
  HWND(__cdecl* Qm80GetMsgWndHandle)(Qm80Handle handle);
  int32_t(__cdecl* Qm80SetTouchReportCoordinate)(Qm80Handle handle, int32_t mode);
};

constexpr int kQm80ExportCount = 39;
static_assert(sizeof(Qm80Exports) == kQm80ExportCount * sizeof(void*), "one pointer per export");

// The export names in ordinal order.
extern const char* const kQm80ExportNames[kQm80ExportCount];
// The library's file name, looked for in the running program's folder.
constexpr wchar_t kDeviceLibraryName[] = L"MvtdQm802_x86.dll";

// The process globals. All of it is used on the board's UI thread only.
struct DeviceLibrary {
  HMODULE module = nullptr;
  Qm80Exports exports = {};  // resolved one by one, up to the first missing name
  bool usable = false;       // loaded and all 39 names resolved
  bool attempted = false;    // a load was tried since the last unload
  Qm80Handle device = nullptr;
};
DeviceLibrary& deviceLibrary();

// Loads the library once (a later call returns at once); true when usable.
bool loadDeviceLibrary();
// Lets the library go and forgets its names; the next load tries again. The library stays
// mapped while a device handle lives: its threads and window run the library's code.
void unloadDeviceLibrary();

}  // namespace qm8
