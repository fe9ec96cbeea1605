// PNG resources as GDI+ bitmaps: the pictures of menus, buttons and bars, kept by their
// users as 32-bit ARGB bitmaps independent of the resource's bytes. GDI+ must be running
// (the mode's GdiplusSession).
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

// The resource of type "PNG" with that id in module (null: AfxGetResourceHandle()) as a
// new 32-bit ARGB bitmap holding a copy of its pixels. Null when the resource is missing,
// cannot be decoded, or does not decode to 32 bits per pixel (a PNG without alpha).
std::unique_ptr<Gdiplus::Bitmap> loadPngBitmap(UINT resourceId, HMODULE module = nullptr);

}  // namespace platform_windows
