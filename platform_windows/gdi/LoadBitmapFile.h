// A picture file (PNG, JPEG, BMP...) as a GDI+ bitmap: background pictures and pictures
// placed on a page. GDI+ must be running (the mode's GdiplusSession).
#pragma once

#include <memory>

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

// The file's picture with its embedded colour profile applied. Never null: the bitmap's
// GetLastStatus() tells whether the file was read. GDI+ keeps the file open while the
// bitmap lives.
std::unique_ptr<Gdiplus::Bitmap> loadBitmapFile(const wchar_t* path);

}  // namespace platform_windows
