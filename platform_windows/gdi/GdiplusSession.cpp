/*
 * Starts GDI+ in the constructor and pairs a successful start with one shutdown in the destructor.
 * A failed start is logged, and its status stays readable through ok() and status().
 */
#include "platform_windows/gdi/GdiplusSession.h"

#include <windows.h>
// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "platform/Log.h"

namespace platform_windows {

GdiplusSession::GdiplusSession() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  status_ = Gdiplus::GdiplusStartup(&token, &input, nullptr);
  if (ok()) {
    token_ = token;
  } else {
    quillora::logError(QX_HERE, "QX", "GdiplusStartup failed (%d)", status_);
  }
}

GdiplusSession::~GdiplusSession() {
  if (ok()) Gdiplus::GdiplusShutdown(token_);
}

}  // namespace platform_windows
