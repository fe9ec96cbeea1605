/*
 * Joins a client handle, preview pixels and a monitor list to the callback sink, giving it the
 * target area in screen coordinates.
 */
#include "devicelib/exports/CQm80DeviceC.h"

#include "devicelib/client/DebugTrace.h"

namespace qm8_hid_library {

CQm80DeviceC::CQm80DeviceC(const Qm80DeviceCallbacks* table, CMultimonSupport::IMonitorSource& monitors)
    : Qm80CallbackSink(table, pixels_), monitors_(monitors) {
  monitors_.SetTarget(-1);
}

// Closes the device before any member or the sink base is destroyed.
CQm80DeviceC::~CQm80DeviceC() { handle_.CloseDevice(); }

HWND CQm80DeviceC::GetMsgWnd() const { return handle_.MessageWindow(); }

ScreenArea CQm80DeviceC::TargetArea() const {
  // Edges become sizes: left 100 and right 500 give 400.
  const RECT r = monitors_.GetRect(monitors_.GetTarget());
  return ScreenArea{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void CQm80DeviceC::OnPictureRefused(int32_t width, int32_t height) {
  DebugTrace(L"Qm80Device: preview picture %dx%d refused\r\n", width, height);
}

}  // namespace qm8_hid_library
