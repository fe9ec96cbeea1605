/*
 * Paints the grid of page thumbnails into the panel's device context and passes redraw, layout and
 * selection news to the attached Notify. paint takes the geometry from layoutPaint, walks the grid
 * rows in reach and calls drawRow, which picks the drawing method for the current layout. Each of
 * these fits the page into its box, requests a render of that size, copies whatever came back and
 * adds frame and label. Requests, cancellation and release are all keyed by notifyKey, so attach
 * must have set it before anything is painted.
 */
#include "reader/thumbs/CReaderThumbnailsView.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "classlib/wnd/ScopedWin32.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "reader/model/PixelMath.h"

namespace reader {

using model::Rect;
using model::truncPixels;

// Values that stay fixed during one paint, handed down so that the rows share one set of fonts and
// pens. The handles are borrowed: the scoped objects in paint own them and delete them.
struct CReaderThumbnailsView::PaintContext {
  HDC dc = nullptr;
  float s = 1;
  int32_t labelHeight = 0;
  int32_t textGap = 0;
  int32_t cellWidth = 0;
  HGDIOBJ labelFont = nullptr;
  HGDIOBJ smallFont = nullptr;
  HGDIOBJ framePen = nullptr;
  HGDIOBJ seamPen = nullptr;
};

namespace {

void fill(HDC dc, const Rect& r, COLORREF colour) {
  const RECT rect{r.left, r.top, r.right, r.bottom};
  // An opaque ExtTextOutW without text fills the rectangle with the background colour, so no brush
  // has to be made. The colour stays set in the device context afterwards.
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Rectangle also fills with the selected brush. Callers must have the null brush selected, or the
// picture already copied inside would be painted over.
void frame(HDC dc, const Rect& r) { Rectangle(dc, r.left, r.top, r.right, r.bottom); }

void centredText(HDC dc, const wchar_t* text, int32_t left, int32_t top, int32_t right, int32_t height) {
  RECT r{left, top, right, top + height};
  DrawTextW(dc, text, -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
}

HFONT makeFont(int32_t height) {
  // A positive height sets the height of the character cell, leading included. The caller owns the
  // font.
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE, nullptr);
}

}  // namespace

uint32_t CReaderThumbnailsView::gridNow() const {
  return gridClock ? gridClock->now() : quillora::gui::AnimationClock::system().now();
}

void CReaderThumbnailsView::attach(Notify* panel, HWND key) {
  // The old key's renders are of no use to anyone once it lets go.
  if (notifyKey && key != notifyKey && cancelThumbnails) cancelThumbnails(notifyKey);
  notify = panel;
  // Letting go clears the key as well, and without a key paint returns at once.
  notifyKey = panel ? key : nullptr;
  resetForPanel();
}

void CReaderThumbnailsView::requestRedraw() {
  if (notify) notify->requestRedraw();
}

void CReaderThumbnailsView::invalidatePanel() {
  if (notifyKey) ::InvalidateRect(notifyKey, nullptr, FALSE);
}

void CReaderThumbnailsView::panelLayout(int32_t widthPx, const Rect& r) {
  if (notify) notify->onPanelLayout(rightSide, widthPx, r.left, r.top, r.right, r.bottom);
}

void CReaderThumbnailsView::rowChosen() {
  if (notify) notify->onRowChosen();
}

void CReaderThumbnailsView::pageLabel(int32_t number, const wchar_t* suffix, wchar_t* out, size_t size) {
  // Numbers below 1 show as a dot: 0 with suffix " R" gives ". R", while 12 with " L" gives "12
  // L".
  if (number < 1) {
    swprintf(out, size, L".%ls", suffix);
  } else {
    swprintf(out, size, L"%d%ls", number, suffix);
  }
}

model::PageSize CReaderThumbnailsView::unturnedSize(int32_t page) const {
  const model::PageSize size = displaySize(page);
  // An odd number of quarter turns swaps the sides, so this swaps them back: with rotation 1, a
  // page displayed as 800 x 600 is 600 x 800 unturned.
  if (rotation & 1) return {size.height, size.width};
  return size;
}

CReaderThumbnailsView::RenderPtr CReaderThumbnailsView::request(PaintContext&, int32_t width, int32_t height,
                                                                float page, float zoom) {
  // The empty result is one copyRender accepts. lastRequests counts only requests really passed
  // on, and paint resets it.
  if (!requestThumbnail || width <= 0 || height <= 0) return {};
  ++lastRequests;
  return requestThumbnail(width, height, page, zoom, rotation, notifyKey);
}

void CReaderThumbnailsView::copyRender(PaintContext& pc, const RenderPtr& render, const Rect& dest, float zoom,
                                       bool rightHalf, float displayWidth) {
  // With no render yet, the ground colour stays visible and the caller still draws frame and
  // label.
  if (!render || !render->dc() || dest.empty()) return;
  // The offset is in the render's own pixels, hence its own scale: at scale 0.5, a page 600 wide
  // has its right half starting at 150.
  const int32_t half = rightHalf ? truncPixels(render->scale * displayWidth / 2) : 0;
  // Only a render of exactly this zoom and rotation, with ownerFlag 0, is copied pixel for pixel.
  if (render->ownerFlag == 0 && render->scale == zoom && render->rotation == rotation) {
    BitBlt(pc.dc, dest.left, dest.top, dest.width(), dest.height(), render->dc(), half, 0, SRCCOPY);
    return;
  }
  // Another zoom, shown stretched until the exact render lands.
  const float ratio = zoom > 0 ? render->scale / zoom : 0;
  SetStretchBltMode(pc.dc, COLORONCOLOR);
  // The source area is the target times ratio: for a target 100 wide at zoom 0.25, a render of
  // scale 0.5 supplies 200 pixels. A zoom of 0 makes the source area empty.
  StretchBlt(pc.dc, dest.left, dest.top, dest.width(), dest.height(), render->dc(), render->offsetX + half,
             render->offsetY, truncPixels(dest.width() * ratio), truncPixels(dest.height() * ratio), SRCCOPY);
}

void CReaderThumbnailsView::paint(CDC* dc, int left, int top, int right, int bottom) {
  if (dc) paint(dc->GetSafeHdc(), left, top, right, bottom);
}

void CReaderThumbnailsView::paint(HDC dc, int left, int top, int right, int bottom) {
  if (!notifyKey || !dc) return;
  lastRequests = 0;
  const Rect paintArea{left, top, right, bottom};
  fill(dc, paintArea, kGround);
  const model::GridGeometry g = layoutPaint(paintArea, gridNow());
  // drawRow divides by widestRow, so zero and NaN must stop here. The release is still made, so a
  // paint that gets past the first test reports its end on either path.
  if (rowCount() == 0 || !(widestRow > 0)) {
    if (releaseThumbnails) releaseThumbnails(notifyKey);
    return;
  }

  PaintContext pc;
  pc.dc = dc;
  pc.s = scale;
  pc.labelHeight = g.labelHeight;
  pc.textGap = g.textGap;
  pc.cellWidth = g.cellWidth;
  platform_windows::ScopedGdiObject<HFONT> labelFont(makeFont(g.labelHeight));
  // The ordinals use two thirds of the label height: 18 gives 12.
  platform_windows::ScopedGdiObject<HFONT> smallFont(makeFont(2 * g.labelHeight / 3));
  platform_windows::ScopedGdiObject<HPEN> framePen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  platform_windows::ScopedGdiObject<HPEN> seamPen(CreatePen(PS_SOLID, 1, kSeam));
  pc.labelFont = labelFont.get();
  pc.smallFont = smallFont.get();
  pc.framePen = framePen.get();
  pc.seamPen = seamPen.get();
  {
    // The inner block puts the old brush, pen and font back before the scoped fonts and pens above
    // are deleted; GDI objects must not be deleted while selected.
    platform_windows::ScopedSelectObject brush(dc, GetStockObject(NULL_BRUSH));
    platform_windows::ScopedSelectObject pen(dc, pc.framePen);
    platform_windows::ScopedSelectObject font(dc, pc.labelFont);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // Only the grid rows that can reach the paint: a long document costs no more.
    const int64_t firstGridRow = std::max<int64_t>(0, (int64_t{scrollY} - g.margin) / g.rowPitch - 1);
    const int32_t count = rowCount();
    // Starts one row early: with scrollY 1000, margin 10 and pitch 200, 990 / 200 is 4 and the
    // loop begins at 3. A surplus row costs little, since drawRow drops what lies above the paint.
    for (int64_t gridRow = firstGridRow;; ++gridRow) {
      // Computed in 64 bits, because row times pitch can outgrow 32 bits in a long document. It is
      // narrowed only for rows that passed the test against bottom.
      const int64_t y = int64_t{top} + g.margin - scrollY + int64_t{g.rowPitch} * gridRow;
      if (y > bottom || gridRow * g.columns >= count) break;
      for (int32_t c = 0; c < g.columns; ++c) {
        const int64_t index = gridRow * g.columns + c;
        // The last grid row may be partly filled: 7 items in 3 columns leave index 6 alone in it.
        if (index >= count) break;
        Rect cell;
        // The product is truncated, not the pitch, so fractions do not add up to a drift: a pitch
        // of 100.5 puts column 2 at 201, not 200.
        cell.left = g.x0 + truncPixels(c * g.columnPitch);
        cell.top = static_cast<int32_t>(y);
        cell.right = cell.left + g.cellWidth;
        cell.bottom = cell.top + g.cellHeight;
        drawRow(pc, static_cast<int32_t>(index), cell, cell.top);
      }
    }
    SetBkMode(dc, oldMode);
  }
  // Comes after the last row, when this paint has made all its requests and copied their results.
  if (releaseThumbnails) releaseThumbnails(notifyKey);

  // Drawn last so that the selection lies on top of the thumbnails.
  const Rect drawn = drawnSelection();
  if (!drawn.empty()) {
    platform_windows::ScopedGdiObject<HPEN> selectionPen(CreatePen(PS_SOLID, truncPixels(2 * scale), kSelection));
    platform_windows::ScopedSelectObject brush(dc, GetStockObject(NULL_BRUSH));
    platform_windows::ScopedSelectObject pen(dc, selectionPen.get());
    frame(dc, drawn);
  }
}

void CReaderThumbnailsView::drawRow(PaintContext& pc, int32_t index, const Rect& cell, int32_t rowTop) {
  const model::RowInfo& row = rowList[static_cast<size_t>(index)];
  const float rowAspect = row.height / widestRow;
  // The box keeps the row's proportions and stands on the cell's bottom edge, so unequal rows line
  // up above their labels. A row 900 high with widestRow 600 fills 150 pixels in a cell 100 wide.
  const Rect box{cell.left, cell.bottom - truncPixels(rowAspect * cell.width()), cell.right, cell.bottom};
  // A cell outside the paint is dropped before any render is requested. The label strip counts as
  // part of it, so a cell of which only the label shows is still drawn.
  if (box.top > paintRect.bottom || cell.bottom + pc.labelHeight + pc.textGap < paintRect.top) return;
  // Set again for each row, because the ordinal leaves the text colour black.
  SetTextColor(pc.dc, RGB(0xFF, 0xFF, 0xFF));
  SelectObject(pc.dc, pc.labelFont);
  switch (currentLayout()) {
    case model::kHalfPage:
      drawHalf(pc, row, box, cell);
      break;
    case model::kTwoPages:
      drawPair(pc, row, box, cell);
      break;
    default:
      drawSingle(pc, row, box, cell);
      break;
  }

  // The ordinal: black digits with a white outline at the cell's top-left corner.
  wchar_t ordinal[16];
  swprintf(ordinal, 16, L"%d", index + 1);
  SelectObject(pc.dc, pc.smallFont);
  const int32_t two = truncPixels(2 * pc.s);
  const int32_t one = truncPixels(pc.s);
  int32_t x = cell.left + truncPixels(4 * pc.s);
  int32_t y = rowTop + truncPixels(3 * pc.s);
  // The moves add up. At scale 1 they visit (0, 0), (0, -2), (-2, -2) and (-2, 0) from the start,
  // the corners of a square, and end at the last one. The black digits then go one pixel right and
  // up from there, to (-1, -1), its centre.
  const POINT moves[] = {{0, 0}, {0, -two}, {-two, 0}, {0, two}};
  for (const POINT& move : moves) {
    x += move.x;
    y += move.y;
    // The rectangle is empty and gives only the position; DT_NOCLIP lets the digits run beyond it.
    RECT r{x, y, x, y};
    DrawTextW(pc.dc, ordinal, -1, &r, DT_SINGLELINE | DT_NOCLIP);
  }
  SetTextColor(pc.dc, RGB(0, 0, 0));
  RECT r{x + one, y - one, x + one, y - one};
  DrawTextW(pc.dc, ordinal, -1, &r, DT_SINGLELINE | DT_NOCLIP);
  SelectObject(pc.dc, pc.labelFont);
}

void CReaderThumbnailsView::drawSingle(PaintContext& pc, const model::RowInfo& row, const Rect& box, const Rect& cell) {
  const int32_t k = static_cast<int32_t>(row.page);
  const model::PageSize size = unturnedSize(k);
  const Fit fit = fitBox(box.width(), box.height(), size.width, size.height, rotation);
  const int32_t left = box.left + (box.width() - fit.width) / 2;
  const int32_t top = box.top + (box.height() - fit.height) / 2;
  const Rect fitted{left, top, left + fit.width, top + fit.height};
  // The size and zoom requested are those used for the copy, so a render made to order takes the
  // exact path in copyRender.
  copyRender(pc, request(pc, fit.width, fit.height, static_cast<float>(k), fit.zoom), fitted, fit.zoom, false, 0);
  onPageDrawn(static_cast<float>(k));
  // The frame follows the copy, which would otherwise cover its lines.
  frame(pc.dc, fitted);
  wchar_t label[32];
  pageLabel(firstPageNumber + k, L"", label, 32);
  centredText(pc.dc, label, cell.left, cell.bottom + pc.textGap, cell.right, pc.labelHeight);
}

void CReaderThumbnailsView::drawPair(PaintContext& pc, const model::RowInfo& row, const Rect& box, const Rect& cell) {
  const int32_t k = static_cast<int32_t>(row.page);
  // Either side may be missing: k = -1 leaves page 0 alone on the right, and in a document of 5
  // pages k = 4 stands alone on the left.
  const bool hasLeft = k >= 0 && k < pageCount();
  const bool hasRight = k + 1 >= 0 && k + 1 < pageCount();
  const model::PageSize l = hasLeft ? unturnedSize(k) : model::PageSize{};
  const model::PageSize r = hasRight ? unturnedSize(k + 1) : model::PageSize{};
  const bool turned = (rotation & 1) != 0;
  // The pair in page units, unturned: side by side on the screen, so stacked when turned.
  const float pairWidth = turned ? std::max(l.width, r.width) : l.width + r.width;
  const float pairHeight = turned ? l.height + r.height : std::max(l.height, r.height);
  const Fit fit = fitBox(box.width(), box.height(), pairWidth, pairHeight, rotation);
  const int32_t left = box.left + (box.width() - fit.width) / 2;
  const int32_t top = box.top + (box.height() - fit.height) / 2;
  const Rect fitted{left, top, left + fit.width, top + fit.height};

  // The left page's part of the fitted width, in proportion to the two pages: 300 and 500 units in
  // 160 pixels give it 60. It stays 0 without a left page, so the right page takes the full width.
  int32_t leftShare = 0;
  if (hasLeft && !hasRight) {
    leftShare = fit.width;
  } else if (hasLeft) {
    // When turned, a page's unturned height is what runs across the screen.
    const float a = turned ? l.height : l.width;
    const float b = turned ? r.height : r.width;
    leftShare = a + b > 0 ? truncPixels(fit.width * (a / (a + b))) : 0;
  }
  // The lower page keeps its proportion and is centred beside the taller one: 600 against 800
  // units in a fit of 200 pixels gives 150, placed 25 below the top.
  auto pageHeight = [&](const model::PageSize& page) {
    const float own = turned ? page.width : page.height;
    const float tallest = turned ? pairWidth : pairHeight;
    return tallest > 0 ? truncPixels(fit.height * (own / tallest)) : 0;
  };
  if (hasLeft) {
    const int32_t h = pageHeight(l);
    const int32_t y = top + (fit.height - h) / 2;
    const Rect dest{left, y, left + leftShare, y + h};
    copyRender(pc, request(pc, dest.width(), h, static_cast<float>(k), fit.zoom), dest, fit.zoom, false, 0);
    onPairDrawn(static_cast<float>(k));
  }
  if (hasRight) {
    const int32_t h = pageHeight(r);
    const int32_t y = top + (fit.height - h) / 2;
    // Runs to the fitted right edge, so the pixel lost when leftShare is truncated goes to this
    // page and leaves no gap.
    const Rect dest{left + leftShare, y, left + fit.width, y + h};
    copyRender(pc, request(pc, dest.width(), h, static_cast<float>(k + 1), fit.zoom), dest, fit.zoom, false, 0);
    onPairDrawn(static_cast<float>(k + 1));
  }
  if (hasLeft && hasRight) {
    platform_windows::ScopedSelectObject seam(pc.dc, pc.seamPen);
    MoveToEx(pc.dc, left + leftShare, top, nullptr);
    LineTo(pc.dc, left + leftShare, top + fit.height);
  }
  frame(pc.dc, fitted);

  wchar_t label[32];
  const int32_t split = cell.left + (hasLeft ? leftShare : 0);
  if (hasLeft) {
    pageLabel(firstPageNumber + k, L"", label, 32);
    // A page without a partner has its label centred across the whole cell, not just its share.
    centredText(pc.dc, label, cell.left, cell.bottom + pc.textGap, hasRight ? split : cell.right, pc.labelHeight);
  }
  if (hasRight) {
    pageLabel(firstPageNumber + k + 1, L"", label, 32);
    centredText(pc.dc, label, split, cell.bottom + pc.textGap, cell.right, pc.labelHeight);
  }
}

void CReaderThumbnailsView::drawHalf(PaintContext& pc, const model::RowInfo& row, const Rect& box, const Rect& cell) {
  const int32_t k = static_cast<int32_t>(row.page);
  // A fractional page number marks the right half: 3.0 is the left half of page 3 and 3.5 its
  // right half, with k = 3 for both.
  const bool rightHalf = row.page != static_cast<float>(k);
  const model::PageSize shown = displaySize(k);
  // displaySize already gives the page as shown, so the fit takes rotation 0 and half the width.
  const Fit fit = fitBox(box.width(), box.height(), shown.width / 2, shown.height, 0);
  const int32_t left = box.left + (box.width() - fit.width) / 2;
  const int32_t top = box.top + (box.height() - fit.height) / 2;
  const Rect fitted{left, top, left + fit.width, top + fit.height};
  // The whole page is rendered; each half copies its part.
  copyRender(pc, request(pc, 2 * fit.width, fit.height, static_cast<float>(k), fit.zoom), fitted, fit.zoom, rightHalf,
             shown.width);
  onHalfDrawn(static_cast<float>(k));
  frame(pc.dc, fitted);
  wchar_t label[32];
  // Both halves carry the same number: with firstPageNumber 1, k = 3 gives "4 L" and "4 R".
  pageLabel(firstPageNumber + k, rightHalf ? L" R" : L" L", label, 32);
  centredText(pc.dc, label, cell.left, cell.bottom + pc.textGap, cell.right, pc.labelHeight);
}

}  // namespace reader
