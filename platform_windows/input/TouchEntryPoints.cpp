/*
 * Builds a table of function pointers by name from the modules it is given, and puts a local
 * function of the same signature wherever a name is not found. One lookup template makes that
 * choice for each entry. The table for the whole process is built from it on first use and then
 * shared as const.
 */
#include "platform_windows/input/TouchEntryPoints.h"

namespace platform_windows {
namespace {

// The substitutes share the system functions' signatures and calling convention, so lookUp can
// return either as one type. They write to no out-parameter, so a caller may read its buffers only
// after a nonzero return.
BOOL WINAPI noRegisterTouchWindow(HWND, ULONG) { return FALSE; }
BOOL WINAPI noUnregisterTouchWindow(HWND) { return FALSE; }
BOOL WINAPI noGetTouchInputInfo(HTOUCHINPUT, UINT, PTOUCHINPUT, int) { return FALSE; }
BOOL WINAPI noCloseTouchInputHandle(HTOUCHINPUT) { return FALSE; }
BOOL WINAPI noSetGestureConfig(HWND, DWORD, UINT, PGESTURECONFIG, UINT) { return FALSE; }
BOOL WINAPI noSetWindowFeedbackSetting(HWND, FEEDBACK_TYPE, DWORD, UINT32, const VOID*) { return FALSE; }
BOOL WINAPI noGetPointerType(UINT32, POINTER_INPUT_TYPE*) { return FALSE; }
BOOL WINAPI noGetPointerInfo(UINT32, POINTER_INFO*) { return FALSE; }
BOOL WINAPI noGetPointerTouchInfo(UINT32, POINTER_TOUCH_INFO*) { return FALSE; }
BOOL WINAPI noGetPointerPenInfo(UINT32, POINTER_PEN_INFO*) { return FALSE; }

// Monitor and DPI type are ignored: each monitor gets the screen's value, 96 at 100% scaling.
// Either pointer may be null.
HRESULT WINAPI screenDpi(HMONITOR, int, UINT* dpiX, UINT* dpiY) {
  HDC screen = GetDC(nullptr);
  if (dpiX != nullptr) *dpiX = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
  if (dpiY != nullptr) *dpiY = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return S_OK;
}

template <typename F>
F lookUp(HMODULE module, const char* name, F substitute) {
  FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
  // The step through void* keeps compilers from warning about a cast between unlike function
  // types.
  return found != nullptr ? reinterpret_cast<F>(reinterpret_cast<void*>(found)) : substitute;
}

}  // namespace

TouchEntryPoints TouchEntryPoints::resolve(HMODULE user32, HMODULE shcore) {
  TouchEntryPoints t;
  t.registerTouchWindow = lookUp(user32, "RegisterTouchWindow", noRegisterTouchWindow);
  t.unregisterTouchWindow = lookUp(user32, "UnregisterTouchWindow", noUnregisterTouchWindow);
  t.getTouchInputInfo = lookUp(user32, "GetTouchInputInfo", noGetTouchInputInfo);
  t.closeTouchInputHandle = lookUp(user32, "CloseTouchInputHandle", noCloseTouchInputHandle);
  t.setGestureConfig = lookUp(user32, "SetGestureConfig", noSetGestureConfig);
  t.setWindowFeedbackSetting = lookUp(user32, "SetWindowFeedbackSetting", noSetWindowFeedbackSetting);
  t.getPointerType = lookUp(user32, "GetPointerType", noGetPointerType);
  t.getPointerInfo = lookUp(user32, "GetPointerInfo", noGetPointerInfo);
  t.getPointerTouchInfo = lookUp(user32, "GetPointerTouchInfo", noGetPointerTouchInfo);
  t.getPointerPenInfo = lookUp(user32, "GetPointerPenInfo", noGetPointerPenInfo);
  t.getDpiForMonitor = lookUp(shcore, "GetDpiForMonitor", screenDpi);
  // F is spelled out because a bare nullptr would make it std::nullptr_t.
  t.getSystemMetricsForDpi = lookUp<int(WINAPI*)(int, UINT)>(user32, "GetSystemMetricsForDpi", nullptr);
  return t;
}

const TouchEntryPoints& touchEntryPoints() {
  // shcore is loaded, not only looked for: nothing else of the library links it.
  static const TouchEntryPoints resolved =
      TouchEntryPoints::resolve(GetModuleHandleW(L"user32.dll"), LoadLibraryW(L"shcore.dll"));
  // A static local is initialized once even when threads race to the first call. The reference
  // LoadLibraryW takes on shcore is kept, so the pointers stay valid.
  return resolved;
}

}  // namespace platform_windows
