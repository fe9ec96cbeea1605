/*
 * Finds newer Windows functions at run time, so that the program also starts where they are
 * missing. resolveEntryPoints begins with the stubs and replaces those the version and the source
 * allow; it only returns the table, and setEntryPoints puts it in force. Until then entryPoints()
 * gives the stubs.
 */
#include "main/process/EntryPoints.h"

namespace main {

namespace {

// FALSE is the failure answer of the real functions, so callers see a touch or pointer call that
// did not succeed.
BOOL WINAPI registerTouchWindowStub(HWND, ULONG) { return FALSE; }
BOOL WINAPI unregisterTouchWindowStub(HWND) { return FALSE; }
BOOL WINAPI getTouchInputInfoStub(HTOUCHINPUT, UINT, PTOUCHINPUT, int) { return FALSE; }
BOOL WINAPI closeTouchInputHandleStub(HTOUCHINPUT) { return FALSE; }
BOOL WINAPI setGestureConfigStub(HWND, DWORD, UINT, PGESTURECONFIG, UINT) { return FALSE; }
BOOL WINAPI setWindowFeedbackSettingStub(HWND, int32_t, DWORD, UINT32, const void*) { return FALSE; }
BOOL WINAPI getPointerTypeStub(UINT32, int32_t*) { return FALSE; }
BOOL WINAPI getPointerInfoStub(UINT32, void*) { return FALSE; }
BOOL WINAPI getPointerTouchInfoStub(UINT32, void*) { return FALSE; }
BOOL WINAPI getPointerPenInfoStub(UINT32, void*) { return FALSE; }

// Ignores the monitor and the DPI type: each monitor gets the DPI of the screen's device context.
// Either output pointer may be null.
HRESULT WINAPI getDpiForMonitorStub(HMONITOR, int32_t, UINT* dpiX, UINT* dpiY) {
  HDC screen = GetDC(nullptr);
  if (dpiX) *dpiX = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  if (dpiY) *dpiY = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return S_OK;
}

// Filled by position. The last entry, getSystemMetricsForDpi, has no stub, so callers must test it
// for null.
const EntryPoints kStubs = {
    registerTouchWindowStub,   unregisterTouchWindowStub, getTouchInputInfoStub,    closeTouchInputHandleStub,
    setGestureConfigStub,      setWindowFeedbackSettingStub, getPointerTypeStub,    getPointerInfoStub,
    getPointerTouchInfoStub,   getPointerPenInfoStub,     getDpiForMonitorStub,     nullptr,
};

// entryPoints() returns a reference to this object, so a later setEntryPoints shows through
// references already held.
EntryPoints processEntryPoints = kStubs;

// Sets target from the source when found; leaves it otherwise.
template <typename F>
bool take(EntryPointSource& source, EntryLibrary library, const char* name, F& target) {
  const FARPROC found = source.find(library, name);
  if (!found) return false;
  // The step through void* avoids GCC's warning about casts between different function types.
  target = reinterpret_cast<F>(reinterpret_cast<void*>(found));
  return true;
}

}  // namespace

WindowsVersion reportedWindowsVersion() {
  OSVERSIONINFOW info = {};
  // GetVersionExW fails unless the size is set first.
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // 0.0 lies below each version asked for here, so a failure leads to the stubs and to no DPI
  // call.
  if (!GetVersionExW(&info)) return {0, 0};
#pragma GCC diagnostic pop
  return {info.dwMajorVersion, info.dwMinorVersion};
}

DpiAwarenessCall dpiAwarenessCallFor(WindowsVersion version) {
  // Newest first, as 6.2 would also pass the test for 6.0. So 6.1 gives userDpi and 5.1 gives
  // none.
  if (version.atLeast(6, 2)) return DpiAwarenessCall::shDpi;
  if (version.atLeast(6, 0)) return DpiAwarenessCall::userDpi;
  return DpiAwarenessCall::none;
}

const EntryPoints& stubEntryPoints() { return kStubs; }

EntryPoints resolveEntryPoints(WindowsVersion version, EntryPointSource& source) {
  EntryPoints points = kStubs;
  const EntryLibrary user32 = EntryLibrary::user32;
  if (version.atLeast(6, 1)) {
    // Collects a group before it is taken over whole or not at all. A mix would break: a real
    // GetTouchInputInfo with the stub for closing would leave touch handles open.
    EntryPoints found = kStubs;
    if (take(source, user32, "RegisterTouchWindow", found.registerTouchWindow) &&
        take(source, user32, "UnregisterTouchWindow", found.unregisterTouchWindow) &&
        take(source, user32, "GetTouchInputInfo", found.getTouchInputInfo) &&
        take(source, user32, "CloseTouchInputHandle", found.closeTouchInputHandle)) {
      points.registerTouchWindow = found.registerTouchWindow;
      points.unregisterTouchWindow = found.unregisterTouchWindow;
      points.getTouchInputInfo = found.getTouchInputInfo;
      points.closeTouchInputHandle = found.closeTouchInputHandle;
    }
    // These two stand alone, so they go straight into points; a missing one keeps its stub.
    take(source, user32, "SetGestureConfig", points.setGestureConfig);
    take(source, user32, "SetWindowFeedbackSetting", points.setWindowFeedbackSetting);
    // Windows 7 (6.1) does not have these functions; there the first lookup fails and all four
    // stubs stay.
    if (take(source, user32, "GetPointerType", found.getPointerType) &&
        take(source, user32, "GetPointerInfo", found.getPointerInfo) &&
        take(source, user32, "GetPointerTouchInfo", found.getPointerTouchInfo) &&
        take(source, user32, "GetPointerPenInfo", found.getPointerPenInfo)) {
      points.getPointerType = found.getPointerType;
      points.getPointerInfo = found.getPointerInfo;
      points.getPointerTouchInfo = found.getPointerTouchInfo;
      points.getPointerPenInfo = found.getPointerPenInfo;
    }
  }
  if (version.atLeast(6, 0)) {
    take(source, EntryLibrary::shcore, "GetDpiForMonitor", points.getDpiForMonitor);
    // Stays null when not found.
    take(source, user32, "GetSystemMetricsForDpi", points.getSystemMetricsForDpi);
  }
  return points;
}

const EntryPoints& entryPoints() { return processEntryPoints; }

void setEntryPoints(const EntryPoints& points) { processEntryPoints = points; }

}  // namespace main
