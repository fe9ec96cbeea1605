// GDI+ helpers the windowless controls share: alignments from their signed alignment
// bytes and colours from COLORREF values. Sources of the control family only.
#pragma once

#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdint>

namespace platform_windows {
namespace cxdrawing {

// Negative near, 0 centre, positive far.
inline Gdiplus::StringAlignment alignment(int8_t value) {
  if (value < 0) return Gdiplus::StringAlignmentNear;
  return value == 0 ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentFar;
}

// Where an aligned box lies in the room left over: 0 near, 0.5 centre, 1 far.
inline float alignmentShare(int8_t value) {
  if (value < 0) return 0.0f;
  return value == 0 ? 0.5f : 1.0f;
}

// Right to left, the area of a text measured textWidth wide within box, placed by the
// alignment from the right: the text lands on its side whether or not GDI+ lays
// right-to-left text out from the right (Wine's does not).
inline Gdiplus::RectF rightToLeftArea(const Gdiplus::RectF& box, float textWidth, int8_t hAlign) {
  const float width = textWidth + 1 < box.Width ? textWidth + 1 : box.Width;
  const float x = box.X + (box.Width - width) * (1.0f - alignmentShare(hAlign));
  return Gdiplus::RectF(x, box.Y, width, box.Height);
}

// A COLORREF (0x00BBGGRR) at the given opacity.
inline Gdiplus::Color withAlpha(BYTE alpha, COLORREF colour) {
  return Gdiplus::Color(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace cxdrawing
}  // namespace platform_windows
