// Helpers of the owner-drawn menu tests: fixed system values, pixels of a display bitmap
// and pictures saved as PNG files. Test code only.
#pragma once

#include <windows.h>

#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gui/MenuSystemValues.h"

namespace platform_windows {
namespace testsupport {

// A system whose menu metrics are SM_CXMENUSIZE 19, SM_CYMENUSIZE 19 and SM_CYSMICON
// 16, with a colour of its own for each system colour the menus use, so that every
// part of an item can be told by its colour. The icon-title font is the system's.
class FixedMenuSystem : public MenuSystemValues {
 public:
  static constexpr COLORREF kMenu = RGB(244, 242, 236);
  static constexpr COLORREF kMenuText = RGB(16, 24, 48);
  static constexpr COLORREF kHighlight = RGB(0, 110, 220);
  static constexpr COLORREF kActiveCaption = RGB(150, 60, 170);
  static constexpr COLORREF kWindowFrame = RGB(90, 90, 90);
  static constexpr COLORREF kShadow = RGB(130, 130, 130);
  static constexpr COLORREF kLight = RGB(255, 255, 255);

  int metric(int index) const override {
    switch (index) {
      case SM_CXMENUSIZE:
      case SM_CYMENUSIZE:
        return 19;
      case SM_CYSMICON:
        return 16;
      default:
        return MenuSystemValues::metric(index);
    }
  }
  COLORREF colour(int index) const override {
    switch (index) {
      case COLOR_MENU:
        return kMenu;
      case COLOR_MENUTEXT:
        return kMenuText;
      case COLOR_MENUHILIGHT:
        return kHighlight;
      case COLOR_ACTIVECAPTION:
        return kActiveCaption;
      case COLOR_WINDOWFRAME:
        return kWindowFrame;
      case COLOR_BTNSHADOW:
        return kShadow;
      case COLOR_BTNHIGHLIGHT:
        return kLight;
      default:
        return MenuSystemValues::colour(index);
    }
  }
};

// Pixel (x, y) of a 32-bit display bitmap as a COLORREF (alpha dropped).
inline COLORREF pixel(const CVkBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.row(y) + x * 4;
  return RGB(p[2], p[1], p[0]);
}

// The colour fg at alpha over bg, each channel rounded.
inline COLORREF blend(COLORREF bg, COLORREF fg, int alpha) {
  const auto mix = [alpha](int b, int f) { return (b * (255 - alpha) + f * alpha + 127) / 255; };
  return RGB(mix(GetRValue(bg), GetRValue(fg)), mix(GetGValue(bg), GetGValue(fg)), mix(GetBValue(bg), GetBValue(fg)));
}

// The largest difference of one channel.
inline int distance(COLORREF a, COLORREF b) {
  return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                   std::abs(GetBValue(a) - GetBValue(b))});
}

inline int luminance(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// Saves the pixels of a device-dependent or DIB-section bitmap as a PNG file.
inline bool savePng(HBITMAP bitmap, const wchar_t* path) {
  CLSID png;
  if (getPngEncoderClsid(&png) < 0) return false;
  DeleteFileW(path);
  Gdiplus::Bitmap image(bitmap, nullptr);
  return image.Save(path, &png, nullptr) == Gdiplus::Ok;
}

}  // namespace testsupport
}  // namespace platform_windows
