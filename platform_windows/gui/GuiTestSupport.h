// Helpers of the framed-window and control tests: an environment whose time, DPI,
// pointer and left button the test sets, and windows printed into a bitmap (WM_PRINT),
// read back pixel by pixel and saved as PNG files. Test code only.
#pragma once

#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/GuiEnvironment.h"

namespace platform_windows {
namespace testsupport {

class TestEnvironment : public GuiEnvironment {
 public:
  uint32_t tick = 100000;   // now()
  UINT dpi = 96;            // every monitor's
  POINT cursor = {0, 0};    // cursorPos()
  bool buttonDown = false;  // leftButtonDown()
  // The window manager's answer; like a failed call, a refusal leaves junk behind.
  bool frameBoundsKnown = false;
  RECT knownFrameBounds = {0, 0, 0, 0};

  uint32_t now() override { return tick; }
  void monitorDpi(HMONITOR, UINT* x, UINT* y) override { *x = *y = dpi; }
  POINT cursorPos() override { return cursor; }
  bool leftButtonDown() override { return buttonDown; }
  BOOL frameBounds(HWND, RECT* bounds) override {
    *bounds = frameBoundsKnown ? knownFrameBounds : RECT{3, 3, 4, 4};
    return frameBoundsKnown ? TRUE : FALSE;
  }
};

// The whole window, frame and children included, printed into out (32 bits, the
// window's size, white where nothing paints).
inline bool renderWindow(HWND window, CVkBitmap& out) {
  RECT r;
  if (!GetWindowRect(window, &r) || !out.create(32, r.right - r.left, r.bottom - r.top)) return false;
  std::memset(out.bits(), 0xFF, static_cast<size_t>(out.stride()) * out.height());
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(out.dc()),
               PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  GdiFlush();
  return true;
}

// The pixel at (x, y) from the top, as 0xRRGGBB.
inline uint32_t pixelAt(const CVkBitmap& bitmap, int x, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.row(y))[x] & 0xFFFFFF;
}

// The COLORREF's colour as 0xRRGGBB.
inline uint32_t rgbOf(COLORREF colour) {
  return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Copies source into target at (x, y).
inline void paste(CVkBitmap& target, const CVkBitmap& source, int x, int y) {
  BitBlt(target.dc(), x, y, source.width(), source.height(), source.dc(), 0, 0, SRCCOPY);
  GdiFlush();
}

// Saves a 32-bit bitmap as PNG through GDI+ (which must be running).
inline bool savePng(const CVkBitmap& bitmap, const wchar_t* path) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    // Rows are stored bottom-up: start at the top row and step backwards.
    Gdiplus::Bitmap image(bitmap.width(), bitmap.height(), -bitmap.stride(), PixelFormat32bppRGB, bitmap.row(0));
    DeleteFileW(path);
    return image.Save(path, &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

}  // namespace testsupport
}  // namespace platform_windows
