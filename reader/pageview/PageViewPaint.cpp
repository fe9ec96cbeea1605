// The page view's paint: the rows in view laid out, each page drawn from the frame's
// render cache onto the grey ground, the display options applied, the fading scroll
// indicators added, and the picture copied to the window in one blit.
#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reader/bars/PageColor.h"
#include "reader/model/PixelMath.h"
#include "reader/pageview/CReaderPageView.h"

namespace reader {

namespace {

constexpr COLORREF kSheet = RGB(0xFF, 0xFF, 0xFF);
constexpr uint32_t kIndicatorColour = 0x505050;  // 0xRRGGBB

// An opaque ExtTextOutW with no text paints the rectangle in the background colour, so there is no
// brush to create or free. The DC keeps that background colour afterwards.
void fill(HDC dc, const model::Rect& r, COLORREF colour) {
  if (r.empty()) return;
  const RECT rect{r.left, r.top, r.right, r.bottom};
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// A buffer larger than the client area will do. The height is compared without its sign, as a
// bitmap may report a negative one.
bool fitsClient(const platform_windows::CVkBitmap& b, const model::Rect& client) {
  return b.dc() && b.bitsPerPixel() == 32 && b.width() >= client.right && std::abs(b.height()) >= client.bottom;
}

}  // namespace

// At most one timer runs at a time, and 0 in m_RedrawTimer means none. If SetTimer fails the field
// stays 0, so the next call tries again.
void CReaderPageView::armRedraw() {
  if (m_RedrawTimer == 0 && m_hWnd) m_RedrawTimer = ::SetTimer(m_hWnd, kRedrawTimer, 0, nullptr);
}

void CReaderPageView::OnTimer(UINT_PTR id) {
  if (id == m_RedrawTimer && id != 0) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::KillTimer(m_hWnd, m_RedrawTimer);
    // Makes the timer a single shot and lets the next paint arm it again. A fade runs as paint,
    // armRedraw, OnTimer, invalidate, paint, until drawIndicators stops arming.
    m_RedrawTimer = 0;
  }
  Default();
}

void CReaderPageView::placePage(const model::Rect& rect, float page, const model::Rect& client, float zoom) {
  const model::Rect rr = renderRect(rect, client);
  // A right half is the right part of its whole page's render.
  const int32_t shift =
      currentLayout() == model::kHalfPage ? model::truncPixels((page - std::floor(page)) * 2 * rect.width()) : 0;
  // The origin is where the whole page's render would start. For page 3.5 in a rectangle 400 wide
  // the shift is 0.5 * 2 * 400 = 400, so the origin lies 400 pixels left of the rectangle; page
  // 3.0 has no shift.
  VisiblePage entry;
  entry.info = PageInfo{rect, rect.left - shift, rect.top, page, rotation};
  if (requestRender && !rr.empty()) {
    entry.render = requestRender(rr.width(), rr.height(), page, rect.left - rr.left - shift, rect.top - rr.top, zoom,
                                 rotation, m_hWnd);
  }
  // An approximate render gets a white sheet under it in drawPages and holds back postMakeRoad in
  // OnDraw.
  entry.approximate = entry.render && entry.render->ownerFlag != 0;
  m_VisiblePages.push_back(std::move(entry));
}

// Places the row with its area's top-left corner at (x, y): an entry per page in view.
void CReaderPageView::placeRow(int32_t index, int32_t x, int32_t y, float zoom, const model::Rect& client) {
  const model::RowInfo& row = rowList[static_cast<size_t>(index)];
  model::Rect left;
  model::Rect right;
  switch (currentLayout()) {
    case model::kHalfPage:
      // The floor names the page, while row.page keeps the fraction that tells placePage which
      // half to show.
      if (halfPageRect(static_cast<int32_t>(std::floor(row.page)), left, client, x, y, zoom))
        placePage(left, row.page, client, zoom);
      break;
    case model::kTwoPages: {
      const int32_t first = static_cast<int32_t>(row.page);
      // Bit 1 stands for the left page and bit 2 for the right, so the row can add no entry, one
      // or two.
      const int32_t shown = pagePairRects(first, left, right, client, x, y, zoom, row.height);
      if (shown & 1) placePage(left, static_cast<float>(first), client, zoom);
      if (shown & 2) placePage(right, static_cast<float>(first + 1), client, zoom);
      break;
    }
    default:
      if (singlePageRect(static_cast<int32_t>(row.page), left, client, x, y, zoom))
        placePage(left, static_cast<float>(static_cast<int32_t>(row.page)), client, zoom);
  }
}

// Appends the pages in view to m_VisiblePages, the current row first, then the rows above and
// below it, and returns the computed zoom. A result that is not positive means nothing was placed.
float CReaderPageView::layoutPages(const model::Rect& client) {
  model::Point origin;
  const float zoom = computeZoom(&client, &origin);
  if (!(zoom > 0)) return zoom;
  const int32_t c = currentRowIndex();
  placeRow(c, origin.x, origin.y, zoom, client);
  // The member holds the chosen mode; the local zoom is the factor computed from it.
  if (this->zoom < 0) return zoom;  // fit page: the current row alone
  // The distance from one row's top to the next: a height of 800 at zoom 1.25 with a gap of 15
  // gives 1015. The sum is 64 bits wide, so it cannot overflow before clampPixels narrows it.
  const auto step = [&](int32_t row) {
    return int64_t{model::truncPixels(rowList[static_cast<size_t>(row)].height * zoom)} + pageGap;
  };
  // Each walk stops at the first row with nothing in view.
  int64_t top = origin.y;
  for (int32_t row = c - 1; row >= 0; --row) {
    top -= step(row);
    // With the current row at 300 and steps of 1015, the row above starts at -715 and is placed;
    // the next would start at -1730 and end at -715, so the walk stops.
    if (top + step(row) <= client.top) break;
    const size_t placed = m_VisiblePages.size();
    placeRow(row, origin.x, model::clampPixels(top), zoom, client);
    if (m_VisiblePages.size() == placed) break;
  }
  top = int64_t{origin.y} + step(c);
  for (int32_t row = c + 1; row < rowCount() && top < client.bottom; ++row) {
    const size_t placed = m_VisiblePages.size();
    placeRow(row, origin.x, model::clampPixels(top), zoom, client);
    if (m_VisiblePages.size() == placed) break;
    top += step(row);
  }
  return zoom;
}

void CReaderPageView::OnDraw(CDC* dc) {
  if (rowList.empty() || !(widestRow > 0)) return;  // no document: the window is left as it is
  RECT clientRect;
  GetClientRect(&clientRect);
  if (clientRect.right <= 0 || clientRect.bottom <= 0) return;
  const model::Rect client{0, 0, clientRect.right, clientRect.bottom};
  setClient(client);
  // The entries below k come from the previous paint; layoutPages adds the new ones behind them.
  const size_t k = m_VisiblePages.size();
  const float z = layoutPages(client);
  if (releaseUnusedRenders) releaseUnusedRenders(m_hWnd);
  // A page the cache cannot offer at all keeps what the previous paint showed for it,
  // stretched; the newest entries of a page take it first.
  for (size_t i = k; i-- > 0;) {
    // Going from the back and erasing each old entry once handled, the loop finds only new entries
    // above i. It runs before the zoom check, so old entries go even when nothing was laid out.
    RenderPtr old = m_VisiblePages[i].render;
    if (old) {
      for (size_t j = m_VisiblePages.size(); j-- > i + 1;) {
        VisiblePage& e = m_VisiblePages[j];
        if (!e.render && e.info.page == old->position && e.info.rotation == old->rotation) {
          e.render = old;
          e.approximate = true;
          break;
        }
      }
    }
    m_VisiblePages.erase(m_VisiblePages.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!(z > 0)) return;
  // The note's drawing road once the pages in view show their exact renders.
  if (std::none_of(m_VisiblePages.begin(), m_VisiblePages.end(), [&](const VisiblePage& e) {
        // Without a requestRender callback there is nothing to wait for.
        return requestRender && (!e.render || e.approximate);
      }))
    postMakeRoad();

  const bool buffered = fitsClient(m_PageBuffer, client) && fitsClient(m_ScreenBuffer, client);
  HDC pages = buffered ? m_PageBuffer.dc() : dc->GetSafeHdc();
  drawPages(pages, client, z);
  if (!buffered) return;  // no back buffers: the plain pages straight on the window
  const uint32_t paper = static_cast<uint32_t>(backgroundColor) & 0xFFFFFF;
  // The paper is inverted along with the pages. OnBackgroundColor allows for this by storing a
  // colour already passed through the same function.
  const uint32_t tint = invertBrightness ? invertPageColor(paper, invertColor != 0) : paper;
  m_ScreenBuffer.drawTinted(client.right, m_PageBuffer, client.bottom, tint, invertBrightness, invertColor);
  drawAnnotations(client);
  if (m_AnnotationMode && road_ && m_PageLayer) {
    // The road composes its page's ink and live strokes over the painted pages.
    model::Rect placed;
    // The road must be laid out again when its page has moved since it was last mapped, and told
    // of the new background before it paints. It paints to the window itself, so the indicators
    // and the final blit are skipped.
    if (notePageRect(&placed) && !(placed == m_MappedPageRect)) road_->relayout();
    road_->backgroundChanged();
    road_->paint(dc->GetSafeHdc(), clientRect);
    return;
  }
  drawIndicators(m_ScreenBuffer.dc(), client, z);
  BitBlt(dc->GetSafeHdc(), 0, 0, client.right, client.bottom, m_ScreenBuffer.dc(), 0, 0, SRCCOPY);
}

void CReaderPageView::drawPages(HDC dc, const model::Rect& client, float zoom) {
  fill(dc, client, kBackground);
  // Backwards, so the current row, placed first, is drawn last and lies on top.
  for (auto it = m_VisiblePages.rbegin(); it != m_VisiblePages.rend(); ++it) {
    const PageInfo& e = it->info;
    const platform_windows::wDC* r = it->render.get();
    // A missing or approximate picture may not cover the page, so white goes down first.
    if (!r || it->approximate) fill(dc, e.rect, kSheet);
    if (!r || !r->dc()) continue;
    if (r->rotation == e.rotation && r->scale == zoom) {
      BitBlt(dc, e.originX - r->offsetX, e.originY - r->offsetY, e.rect.width(), e.rect.height(), r->dc(), 0, 0,
             SRCCOPY);
    } else if (r->scale > 0) {
      // A render made at scale 1.0 and shown at zoom 1.5 has its offsets and size multiplied by
      // 1.5: a width of 800 becomes 1200.
      const float ratio = zoom / r->scale;
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchBlt(dc, e.originX - model::truncPixels(ratio * r->offsetX),
                 e.originY - model::truncPixels(ratio * r->offsetY), model::truncPixels(ratio * r->width),
                 model::truncPixels(ratio * r->height), r->dc(), 0, 0, r->width, r->height, SRCCOPY);
    }
  }
  // A second pass, so that no page's picture covers an edge line already drawn.
  for (auto it = m_VisiblePages.rbegin(); it != m_VisiblePages.rend(); ++it) {
    const model::Rect& r = it->info.rect;
    fill(dc, model::Rect{r.left, r.bottom - 1, r.right, r.bottom}, kPageEdge);
    fill(dc, model::Rect{r.right - 1, r.top, r.right, r.bottom}, kPageEdge);
  }
}

void CReaderPageView::drawIndicators(HDC dc, const model::Rect& client, float zoom) {
  if (hIndicatorStart == 0 && vIndicatorStart == 0) return;
  const uint32_t now = clock ? clock() : GetTickCount();
  // The indicators are drawn after drawTinted, so their colour has to be inverted here.
  const uint32_t rgb = invertBrightness ? invertPageColor(kIndicatorColour, invertColor != 0) : kIndicatorColour;
  Gdiplus::Graphics g(dc);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  Gdiplus::Pen pen(Gdiplus::Color(0xFF000000), 6 * scale);
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  const auto colour = [&](int32_t alpha) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(alpha) << 24 | rgb); };
  if (hIndicatorStart != 0) {
    const int32_t alpha = indicatorAlpha(hIndicatorStart, hIndicatorEnd, now);
    // A negative alpha ends the fade: the times are cleared and no timer is armed for this
    // indicator.
    if (alpha < 0) {
      hIndicatorStart = hIndicatorEnd = 0;
    } else {
      pen.SetColor(colour(alpha));
      const Thumb t = horizontalThumb(client, zoom);
      // The pen is 6 units thick, so at scale 1 the line covers 2.5 to 8.5 pixels from the edge.
      const float y = client.bottom - 5.5f * scale;
      g.DrawLine(&pen, t.from, y, t.to, y);
      armRedraw();
    }
  }
  if (vIndicatorStart != 0) {
    const int32_t alpha = indicatorAlpha(vIndicatorStart, vIndicatorEnd, now);
    if (alpha < 0) {
      vIndicatorStart = vIndicatorEnd = 0;
    } else {
      pen.SetColor(colour(alpha));
      const Thumb t = verticalThumb(client, zoom);
      const float x = client.right - 5.5f * scale;
      g.DrawLine(&pen, x, t.from, x, t.to);
      armRedraw();
    }
  }
}

}  // namespace reader
