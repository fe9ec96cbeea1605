/*
 * Draws the button's picture and caption in a single pass and keeps ownership of the picture.
 * drawContent scales the picture to the box height, measures both captions, places the block, then
 * draws picture and text. It also leaves the drawn size in drawnWidth and drawnHeight.
 */
#include "main/dialogs/notedatabase/DatabaseButton.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>

#include "platform_windows/gdi/LoadPngBitmap.h"

namespace main {
namespace dialogs {

namespace {

// An empty text counts as 0, so while no second caption is set the button's own caption alone
// decides the layout.
float textWidthOf(Gdiplus::Graphics& g, const CString& text, const Gdiplus::Font& font) {
  if (text.IsEmpty()) return 0;
  Gdiplus::RectF bounds;
  g.MeasureString(text.GetString(), text.GetLength(), &font, Gdiplus::PointF(0, 0), &bounds);
  return bounds.Width;
}

}  // namespace

DatabaseButton::DatabaseButton(UINT pictureId) : picture_(platform_windows::loadPngBitmap(pictureId).release()) {}

DatabaseButton::~DatabaseButton() = default;

// The header only forward-declares Bitmap, so the delete stands here, where the type is complete.
void DatabaseButton::PictureDeleter::operator()(Gdiplus::Bitmap* picture) const { delete picture; }

void DatabaseButton::drawContent(HDC dc, float, int, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics g(dc);
  const float left = static_cast<float>(box.left), top = static_cast<float>(box.top);
  const float width = static_cast<float>(box.right - box.left), height = static_cast<float>(box.bottom - box.top);
  Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  g.FillRectangle(&fill, left, top, width, height);

  float pictureWidth = 0;
  if (picture_ && picture_->GetHeight() > 0) {
    // Keeps the aspect ratio: a 64 x 32 picture in a box 40 high becomes 40 x 64 / 32 = 80 wide.
    pictureWidth = height * static_cast<float>(picture_->GetWidth()) / static_cast<float>(picture_->GetHeight());
  }
  const Gdiplus::Font font(dc);
  const float ownWidth = textWidthOf(g, text, font);
  const float captionWidth = std::max(ownWidth, textWidthOf(g, second_, font));
  // With a box 200 wide, a picture of 80 and captions of 50 and 70, the margin is (200 - 80 - 70)
  // / 2 = 25. A block wider than the box starts at its left edge.
  const float blockLeft = left + std::max(0.0f, (width - pictureWidth - captionWidth) / 2);
  if (pictureWidth > 0) {
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.DrawImage(picture_.get(), Gdiplus::RectF(blockLeft, top, pictureWidth, height));
  }
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::SolidBrush ink(Gdiplus::Color(alpha, 0, 0, 0));
  const Gdiplus::RectF captionArea(blockLeft + pictureWidth, top, std::max(0.0f, left + width - blockLeft - pictureWidth),
                                   height);
  g.DrawString(text.GetString(), text.GetLength(), &font, captionArea, &format, &ink);
  drawnWidth = static_cast<int>(pictureWidth + ownWidth);
  drawnHeight = static_cast<int>(height);
}

}  // namespace dialogs
}  // namespace main
