#include "platform_windows/gui/CwMenuRes.h"

#include <windows.h>

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

namespace platform_windows {

CwMenuRes::CwMenuRes() = default;

// Here, where Gdiplus::Bitmap is complete.
CwMenuRes::~CwMenuRes() = default;

}  // namespace platform_windows
