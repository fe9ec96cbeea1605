/*
 * Paints the button from back to front: an opaque background, the picture above the two-thirds
 * line, and the caption centred in the third below it. Without a picture the caption keeps its
 * place. The size painted is left in drawnWidth and drawnHeight.
 */
#include "main/dialogs/print/PrintButton.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

namespace main {
namespace dialogs {

void PrintButton::drawContent(HDC dc, float, int, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  const float left = static_cast<float>(box.left);
  const float top = static_cast<float>(box.top);
  const float width = static_cast<float>(box.right - box.left);
  const float height = static_cast<float>(box.bottom - box.top);
  Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  graphics.FillRectangle(&fill, left, top, width, height);
  // The icon half the button wide, centred, its lower edge at two thirds of the height.
  if (picture_ && picture_->GetWidth() > 0) {
    const float side = width / 2;
    // The height follows the picture's own ratio, and the width test above keeps the division from
    // zero. A 64 x 32 picture on a 120 x 90 button becomes 60 x 30, with its left edge at 30, its
    // top at 30 and its bottom at 60.
    const float iconHeight = side * static_cast<float>(picture_->GetHeight()) / static_cast<float>(picture_->GetWidth());
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(picture_, Gdiplus::RectF(left + (width - side) / 2, top + height * 2 / 3 - iconHeight, side, iconHeight));
  }
  Gdiplus::Font font(dc);
  Gdiplus::SolidBrush ink(Gdiplus::Color(alpha, 0, 0, 0));
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  graphics.DrawString(text.GetString(), -1, &font, Gdiplus::RectF(left, top + height * 2 / 3, width, height / 3), &format,
                      &ink);
  drawnWidth = box.right - box.left;
  drawnHeight = box.bottom - box.top;
}

}  // namespace dialogs
}  // namespace main
