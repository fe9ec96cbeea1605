// What the framed windows and their windowless controls ask of the system: the tick
// their animations run on, monitor DPIs and the system metrics for a DPI (resolved at
// run time, with the primary-monitor fallbacks where a system lacks them), the pointer
// and the left button, and the frame bounds the window manager paints. A window uses
// the system's (`system()`); tests hand a window their own to set the time, move it
// onto a monitor of another DPI or hold the button down. UI thread of the window.
#pragma once

#include <windows.h>

#include "platform/gui/AnimationClock.h"

namespace platform_windows {

class GuiEnvironment : public quillora::gui::AnimationClock {
 public:
  // GetTickCount.
  uint32_t now() override;
  // The monitor's effective DPI (GetDpiForMonitor); where that is missing, the screen
  // context's LOGPIXELSX and LOGPIXELSY for any monitor.
  virtual void monitorDpi(HMONITOR monitor, UINT* dpiX, UINT* dpiY);
  // GetSystemMetricsForDpi(index, dpi); where that is missing, GetSystemMetrics(index)
  // scaled by dpi / baseDpi (the primary monitor's DPI), in unsigned integers.
  virtual int systemMetricForDpi(int index, UINT dpi, UINT baseDpi);
  // The pointer in screen coordinates.
  virtual POINT cursorPos();
  // Whether the left mouse button is held down now.
  virtual bool leftButtonDown();
  // The window's frame as the window manager paints it (DWMWA_EXTENDED_FRAME_BOUNDS),
  // screen coordinates; FALSE when it cannot tell (no DWM, or the call fails).
  virtual BOOL frameBounds(HWND window, RECT* bounds);

  static GuiEnvironment& system();
};

}  // namespace platform_windows
