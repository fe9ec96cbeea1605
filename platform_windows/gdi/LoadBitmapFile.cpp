#include "platform_windows/gdi/LoadBitmapFile.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

namespace platform_windows {

std::unique_ptr<Gdiplus::Bitmap> loadBitmapFile(const wchar_t* path) {
  return std::make_unique<Gdiplus::Bitmap>(path ? path : L"", TRUE);
}

}  // namespace platform_windows
