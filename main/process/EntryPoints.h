// The touch, pointer, gesture and DPI functions of newer Windows versions, looked up at
// run time. Each pointer starts as a stub that does nothing and returns 0 (FALSE), so a
// caller on an older system sees failure instead of a missing function; the process
// set-up replaces them by what the reported Windows version offers.
#pragma once

#include <windows.h>

#include <cstdint>

namespace main {

struct WindowsVersion {
  uint32_t major;
  uint32_t minor;
  bool atLeast(uint32_t wantMajor, uint32_t wantMinor) const {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  }
};

// The version this process is told (GetVersionExW): 6.1 under Wine.
WindowsVersion reportedWindowsVersion();

// How the process declares itself DPI-aware on that version: SetProcessDPIAware of
// user32 on 6.0 and 6.1, SetProcessDpiAwareness(2) of Shcore from 6.2, nothing before.
enum class DpiAwarenessCall { none, userDpi, shDpi };
DpiAwarenessCall dpiAwarenessCallFor(WindowsVersion version);

// The pointer-input structures exist only in newer headers; callers cast.
struct EntryPoints {
  BOOL(WINAPI* registerTouchWindow)(HWND, ULONG);
  BOOL(WINAPI* unregisterTouchWindow)(HWND);
  BOOL(WINAPI* getTouchInputInfo)(HTOUCHINPUT, UINT, PTOUCHINPUT, int);
  BOOL(WINAPI* closeTouchInputHandle)(HTOUCHINPUT);
  BOOL(WINAPI* setGestureConfig)(HWND, DWORD, UINT, PGESTURECONFIG, UINT);
  BOOL(WINAPI* setWindowFeedbackSetting)(HWND, int32_t feedback, DWORD flags, UINT32 size, const void* value);
  BOOL(WINAPI* getPointerType)(UINT32 pointerId, int32_t* type);
  BOOL(WINAPI* getPointerInfo)(UINT32 pointerId, void* info);
  BOOL(WINAPI* getPointerTouchInfo)(UINT32 pointerId, void* info);
  BOOL(WINAPI* getPointerPenInfo)(UINT32 pointerId, void* info);
  HRESULT(WINAPI* getDpiForMonitor)(HMONITOR, int32_t dpiType, UINT* dpiX, UINT* dpiY);
  // Null when missing: callers test it.
  int(WINAPI* getSystemMetricsForDpi)(int index, UINT dpi);
};

// Every pointer a stub (getSystemMetricsForDpi null). The stub of getDpiForMonitor
// answers the screen's LOGPIXELSX and LOGPIXELSY and succeeds.
const EntryPoints& stubEntryPoints();

enum class EntryLibrary { user32, shcore };
// Where the set-up looks the functions up.
class EntryPointSource {
 public:
  // Null when the library or the function is missing.
  virtual FARPROC find(EntryLibrary library, const char* name) = 0;

 protected:
  ~EntryPointSource() = default;
};

// The table for that version: touch, gesture, feedback and pointer functions from 6.1,
// GetDpiForMonitor and GetSystemMetricsForDpi from 6.0. The four touch functions come
// together or not at all, and so do the four pointer functions.
EntryPoints resolveEntryPoints(WindowsVersion version, EntryPointSource& source);

// The process's table; stubs until the set-up replaces it.
const EntryPoints& entryPoints();
void setEntryPoints(const EntryPoints& points);

}  // namespace main
