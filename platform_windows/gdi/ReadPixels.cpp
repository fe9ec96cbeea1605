/*
 * Reads GDI pixels into plain memory through GetDIBits. A screen read first copies the screen into
 * a compatible bitmap and then takes the same path as a bitmap read, so both give the same layout
 * and alpha. The output is emptied at the start and filled only once the whole read has succeeded.
 */
#include "platform_windows/gdi/ReadPixels.h"

#include "classlib/wnd/ScopedWin32.h"
#include "platform_windows/gdi/ScopedGdi.h"

namespace platform_windows {

namespace {

// The screen's device context, released on destruction.
class ScreenDC {
 public:
  ScreenDC() : dc_(GetDC(nullptr)) {}
  ~ScreenDC() {
    // A context from GetDC goes back with ReleaseDC; DeleteDC is for created ones.
    if (dc_) ReleaseDC(nullptr, dc_);
  }
  ScreenDC(const ScreenDC&) = delete;
  ScreenDC& operator=(const ScreenDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

bool readBitmapPixels(HBITMAP bitmap, ReadPixels& out) {
  out = ReadPixels();
  BITMAP info{};
  if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0) return false;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;  // top row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  // Widened before multiplying, so that the product is not formed in 32-bit int. Rows of 32-bit
  // pixels need no padding.
  std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
  const ScreenDC screen;
  // GetDIBits fails for a bitmap selected into a context; the caller deselects it first.
  const int rows =
      GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
  // GetDIBits returns the number of rows copied; fewer than asked counts as failure.
  if (rows != info.bmHeight) return false;
  // GDI often leaves the alpha byte 0: 0x00112233 becomes 0xFF112233.
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  out.pixels = std::move(pixels);
  return true;
}

bool readScreenPixels(ReadPixels& out) {
  out = ReadPixels();
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const ScreenDC screen;
  if (!screen.get() || width <= 0 || height <= 0) return false;
  const ScopedCreatedDC memory(CreateCompatibleDC(screen.get()));
  const ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  if (!memory || !bitmap) return false;
  {
    // The block deselects the bitmap before readBitmapPixels needs it free.
    const ScopedSelectObject selected(memory.get(), bitmap.get());
    if (!BitBlt(memory.get(), 0, 0, width, height, screen.get(), 0, 0, SRCCOPY)) return false;
  }
  return readBitmapPixels(bitmap.get(), out);
}

}  // namespace platform_windows
