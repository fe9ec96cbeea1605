// The Windows touch, pointer, gesture, feedback and DPI functions, looked up at run time
// because the oldest supported Windows lacks some of them. A missing one is replaced by a
// substitute: the touch, pointer, gesture and feedback ones fail (return 0), the DPI one
// reports the screen's logical DPI. GetSystemMetricsForDpi stays null where missing, and
// callers scale GetSystemMetrics themselves. Tests fill the table with fakes.
#pragma once

#include <windows.h>

namespace platform_windows {

struct TouchEntryPoints {
  BOOL(WINAPI* registerTouchWindow)(HWND window, ULONG flags);
  BOOL(WINAPI* unregisterTouchWindow)(HWND window);
  BOOL(WINAPI* getTouchInputInfo)(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size);
  BOOL(WINAPI* closeTouchInputHandle)(HTOUCHINPUT input);
  BOOL(WINAPI* setGestureConfig)(HWND window, DWORD reserved, UINT count, PGESTURECONFIG config, UINT size);
  BOOL(WINAPI* setWindowFeedbackSetting)(HWND window, FEEDBACK_TYPE feedback, DWORD flags, UINT32 size,
                                         const VOID* config);
  BOOL(WINAPI* getPointerType)(UINT32 pointerId, POINTER_INPUT_TYPE* type);
  BOOL(WINAPI* getPointerInfo)(UINT32 pointerId, POINTER_INFO* info);
  BOOL(WINAPI* getPointerTouchInfo)(UINT32 pointerId, POINTER_TOUCH_INFO* info);
  BOOL(WINAPI* getPointerPenInfo)(UINT32 pointerId, POINTER_PEN_INFO* info);
  // MONITOR_DPI_TYPE passed as int: shellscalingapi.h is not needed for the one value used.
  HRESULT(WINAPI* getDpiForMonitor)(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);
  int(WINAPI* getSystemMetricsForDpi)(int index, UINT dpi);  // null where missing

  // Looks each function up in user32 and shcore (either may be null).
  static TouchEntryPoints resolve(HMODULE user32, HMODULE shcore);
};

// The process's table, resolved on first use.
const TouchEntryPoints& touchEntryPoints();

}  // namespace platform_windows
