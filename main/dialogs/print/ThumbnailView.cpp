/*
 * Paints the thumbnail strip and passes mouse input to it. An arriving brief page is scaled once
 * into a framed picture with a shadow, stored in pictures_ under the same index as its strip
 * entry. draw composes the visible entries on an off-screen canvas and copies it to the window in
 * one step; it also advances the fling and asks for brief pages still outstanding. The canvas
 * starts one pixel right of the control's left border, so the mouse handlers take 1 from x before
 * the strip sees it.
 */
#include "main/dialogs/print/ThumbnailView.h"

#include <algorithm>

#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace main {
namespace dialogs {

using platform_windows::CVkBitmap;

namespace {

// ETO_OPAQUE without text paints the rectangle in the background colour, which needs no brush; the
// DC keeps that colour afterwards.
void fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

}  // namespace

int ThumbnailView::unit() const {
  // 96 DPI gives 100 pixels and 144 DPI gives 150.
  return owner ? static_cast<int>(100 * static_cast<int>(owner->dpiX()) / 96) : 100;
}

void ThumbnailView::setDocument(const quillora::document::QuilloraDocument& document) {
  std::vector<int64_t> ids;
  for (int i = 0; i < document.pageCount(); ++i) ids.push_back(document.pageIds()[i]);
  strip_.setDocument(ids, document.pagePosition());
  // Keeps one slot per strip entry; a slot stays null until its picture arrives.
  pictures_.resize(static_cast<size_t>(strip_.count()));
  invalidate();
}

void ThumbnailView::setBriefPage(const quillora::document::QuilloraBriefPage& brief, uint32_t paper) {
  const quillora::bitmap::wBitmap32* thumb = brief.thumbnail().get();
  const int size = brief.size();
  // A brief page without a picture or a size keeps its entry at 100u with its tick box.
  if (!thumb || size <= 0 || thumb->width() <= 0 || thumb->height() <= 0) {
    strip_.briefPageMissing(brief.id());
    return;
  }
  // size corresponds to one unit: a 140 x 200 thumbnail with size 200 gives factor 0.7 and, at
  // unit 100, a 70 x 100 image.
  const float factor = static_cast<float>(thumb->width()) / static_cast<float>(size);
  // The DPI may have changed since the last draw, and the sizes below depend on it.
  strip_.setUnit(unit());
  const int u = strip_.unit();
  const int five = 5 * u / 100;
  const int tw = std::max(1, thumb->width() * u / size);
  const int th = std::max(1, thumb->height() * u / size);
  const uint32_t background = paper | 0xFF000000u;
  CVkBitmap source;
  // Returning here leaves briefDone as it was, so an entry still waiting is asked for again by a
  // later draw.
  if (!source.create(32, thumb->width(), thumb->height())) return;
  platform_windows::drawToVkBitmapOver(*thumb, 0, 0, thumb->width(), thumb->height(), source, 0, 0, background);
  auto picture = std::make_unique<CVkBitmap>();
  if (!picture->create(32, tw + 2 * five, th + 2 * five)) return;
  HDC dc = picture->dc();
  fill(dc, RECT{0, 0, tw + 2 * five, th + 2 * five}, RGB(0x88, 0x88, 0x88));
  // The shadow is shifted down and right by one margin; the image laid over it leaves only the
  // right and bottom edges showing.
  fill(dc, RECT{2 * five, 2 * five, tw + 2 * five, th + 2 * five}, RGB(0x66, 0x66, 0x66));
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, five, five, tw, th, source.dc(), 0, 0, thumb->width(), thumb->height(), SRCCOPY);
  platform_windows::ScopedSelectObject brush(dc, GetStockObject(NULL_BRUSH));
  platform_windows::ScopedSelectObject pen(dc, GetStockObject(BLACK_PEN));
  // Rectangle leaves out its right and bottom coordinates, so the + 1 puts the frame just outside
  // the image on all four sides. The null brush keeps the image from being painted over.
  Rectangle(dc, five - 1, five - 1, five + tw + 1, five + th + 1);
  bool taken = false;
  for (int i = 0; i < strip_.count(); ++i) {
    if (strip_.entries()[static_cast<size_t>(i)].pageId != brief.id()) continue;
    // Each slot owns its bitmap, so a page that stands in several entries needs a copy for each.
    auto copy = std::make_unique<CVkBitmap>();
    if (!copy->create(32, picture->width(), picture->height())) continue;
    BitBlt(copy->dc(), 0, 0, picture->width(), picture->height(), dc, 0, 0, SRCCOPY);
    pictures_[static_cast<size_t>(i)] = std::move(copy);
    taken = true;
  }
  // The strip takes the new width only if a picture was stored; otherwise the entry is marked as
  // done and keeps its width.
  if (taken) {
    strip_.setBriefPage(brief.id(), factor);
  } else {
    strip_.briefPageMissing(brief.id());
  }
  invalidate();
}

const CVkBitmap* ThumbnailView::picture(int index) const {
  return index >= 0 && index < static_cast<int>(pictures_.size()) ? pictures_[static_cast<size_t>(index)].get() : nullptr;
}

void ThumbnailView::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  strip_.setUnit(unit());
  // Runs before the layout is read, so this frame already shows the new position; invalidate
  // brings the next frame.
  if (strip_.flingStep(now())) invalidate();
  const int width = right - left - 1;
  const int height = bottom - top;
  if (width < 1 || height < 1) return;
  if (canvas_.width() != width || canvas_.height() != height) {
    canvas_.release();
    if (!canvas_.create(32, width, height)) return;
  }
  HDC out = canvas_.dc();
  fill(out, RECT{0, 0, width, height}, RGB(0x88, 0x88, 0x88));
  const int u = strip_.unit();
  const int two = std::max(1, 2 * u / 100);
  const int five = 5 * u / 100;
  // The window's font is borrowed to size the tick box by its text height.
  HGDIOBJ oldFont = SelectObject(out, GetCurrentObject(dc->GetSafeHdc(), OBJ_FONT));
  SIZE blank{};
  GetTextExtentPoint32W(out, L" ", 1, &blank);
  const int box = std::max(8, static_cast<int>(blank.cy));
  const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
  int x = strip_.firstLeft(width);
  for (int i = 0; i < strip_.count(); ++i) {
    const int w = strip_.entryWidth(i);
    const int entryLeft = x;
    x += w;
    // x has already moved on, so skipped entries still push the later ones along. Brief pages are
    // requested only for entries that get past this line.
    if (entryLeft + w <= 0 || entryLeft >= width) continue;
    const ThumbnailStrip::Entry& entry = strip_.entries()[static_cast<size_t>(i)];
    if (const CVkBitmap* picture = this->picture(i)) {
      // The picture includes its margins and is shrunk to the entry's width: 80 x 110 in a
      // 70-pixel entry becomes 70 x 96.
      const int ph = std::max(1, picture->height() * w / std::max(1, picture->width()));
      SetStretchBltMode(out, COLORONCOLOR);
      StretchBlt(out, entryLeft, (height - ph) / 2, w, ph, picture->dc(), 0, 0, picture->width(), picture->height(),
                 SRCCOPY);
    } else if (stripOwner_ && !entry.briefDone) {
      // Repeated on every draw until the entry is done, so the owner has to cope with repeated
      // requests.
      stripOwner_->requestBriefPage(entry.pageId);
    }
    if (i == strip_.current()) {
      const COLORREF red = RGB(255, 136, 136);
      fill(out, RECT{entryLeft, 0, entryLeft + w, two}, red);
      fill(out, RECT{entryLeft, height - two, entryLeft + w, height}, red);
      fill(out, RECT{entryLeft, 0, entryLeft + two, height}, red);
      fill(out, RECT{entryLeft + w - two, 0, entryLeft + w, height}, red);
    }
    // The tick box.
    const RECT tick{entryLeft + five, five, entryLeft + five + box, five + box};
    fill(out, tick, ink);
    // Leaves one pixel of ink around the white as the box's outline.
    fill(out, RECT{tick.left + 1, tick.top + 1, tick.right - 1, tick.bottom - 1}, RGB(255, 255, 255));
    if (entry.selected) {
      // The tick is a six-point polygon in fractions of the box: at 20 pixels it runs from (4, 10)
      // by (8, 15) to (17, 4) and back 3 or 4 pixels lower.
      const POINT mark[6] = {{tick.left + box / 5, tick.top + box / 2},
                             {tick.left + box * 2 / 5, tick.bottom - box / 4},
                             {tick.right - box / 6, tick.top + box / 5},
                             {tick.right - box / 6, tick.top + box / 5 + box / 5},
                             {tick.left + box * 2 / 5, tick.bottom - box / 8},
                             {tick.left + box / 5, tick.top + box / 2 + box / 5}};
      // Declared before the selection that uses it, so it is destroyed after it.
      platform_windows::ScopedGdiObject<HBRUSH> brush(CreateSolidBrush(ink));
      platform_windows::ScopedSelectObject selectedBrush(out, brush.get());
      platform_windows::ScopedSelectObject pen(out, GetStockObject(NULL_PEN));
      Polygon(out, mark, 6);
    }
  }
  // The canvas outlives this call, and a font cannot be deleted while it is selected into a DC.
  SelectObject(out, oldFont);
  HDC target = dc->GetSafeHdc();
  BitBlt(target, left + 1, top, width, height, out, 0, 0, SRCCOPY);
  fill(target, RECT{left, top, left + 1, bottom}, RGB(0x55, 0x55, 0x55));
  fill(target, RECT{right - 1, top, right, bottom}, RGB(0xEE, 0xEE, 0xEE));
  fill(target, RECT{left, bottom - 1, right, bottom}, RGB(0xEE, 0xEE, 0xEE));
}

void ThumbnailView::onLButtonDown(UINT, int x, int y) {
  if (owner) {
    owner->captureControl(this);
    // Keeps mouse messages coming when the drag leaves the window.
    SetCapture(ownerWindow());
  }
  strip_.press(x - 1, y, now());
  invalidate();
}

void ThumbnailView::onMouseMove(UINT, int x, int y) {
  // Moves without the capture, such as plain hovering, do not reach the strip.
  if (!owner || owner->capturedControl() != this) return;
  if (strip_.move(x - 1, y, now())) invalidate();
}

void ThumbnailView::onLButtonUp(UINT, int x, int y) {
  if (owner && owner->capturedControl() == this) {
    owner->releaseControl(this);
    ReleaseCapture();
  }
  // The width must be the one draw uses, or the tap would be matched against a different layout.
  // Without a press before it the strip ignores the call.
  strip_.release(x - 1, y, now(), rect.right - rect.left - 1);
  invalidate();
}

// Clears only the measured drag speed; a fling already running depends on its amplitude and goes
// on.
void ThumbnailView::onMouseWheel(UINT, short, int, int) { strip_.wheel(); }

}  // namespace dialogs
}  // namespace main
