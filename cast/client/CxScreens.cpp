/*
 * Draws the client's monitors as shaded tiles and turns a click on one into a changed bit mask in
 * the profile. refresh() fetches the monitor list and empties the rectangles; the next draw()
 * places them again, and onLButtonDown() hit-tests against what the last draw left. The mask is
 * not cached: drawing and clicking both read it through stored(), so the profile is the one place
 * where the choice lives.
 */
#include "cast/client/CxScreens.h"

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <string>

#include "platform_windows/text/LanguageText.h"

namespace cast {

namespace {

const CString kSection(L"Cast");
const CString kKey(L"ClntScreen");

// The badge of a chosen monitor: a blue disc with a white tick, s x s at (x, y).
void drawBadge(Gdiplus::Graphics& g, int x, int y, int s) {
  if (s <= 0) return;
  Gdiplus::SolidBrush disc(Gdiplus::Color(255, 34, 136, 204));
  g.FillEllipse(&disc, x, y, s, s);
  // The tick's stroke is an eighth of the disc but at least one pixel: s = 40 gives 5, s = 6 would
  // give 0.75 and is raised to 1.
  Gdiplus::Pen tick(Gdiplus::Color(255, 255, 255, 255), std::max(1.0f, s / 8.0f));
  const Gdiplus::PointF points[3] = {{x + s * 0.25f, y + s * 0.52f}, {x + s * 0.43f, y + s * 0.7f},
                                     {x + s * 0.75f, y + s * 0.32f}};
  g.DrawLines(&tick, points, 3);
}

}  // namespace

void CxScreens::setSources(CastClientSystem* system, CProfile* profile) {
  system_ = system;
  profile_ = profile;
}

uint32_t CxScreens::stored() const {
  return profile_ ? profile_->GetProfileInt(kSection, kKey, 0) : 0u;
}

void CxScreens::refresh() {
  monitors_ = system_ ? system_->monitors() : std::vector<quillora::cast::ClientMonitor>();
  // The old rectangles describe the old list, so they are dropped until a draw places the new one.
  placed_.clear();
  invalidate();
}

void CxScreens::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (!picture.ok()) return;
  const HDC p = picture.dc();
  const int W = picture.width(), H = picture.height();
  const RECT all = {0, 0, W, H};
  // placed_ runs parallel to monitors_, index for index, in coordinates of the picture rather than
  // of the dialog.
  placed_ = quillora::cast::placeScreens(monitors_, W, H);
  const size_t n = monitors_.size();
  {
    platform_windows::ScopedGdiObject<HBRUSH> back(CreateSolidBrush(RGB(128, 112, 64)));
    FillRect(p, &all, back.get());
  }
  {
    // This scope ends the GDI+ object before GDI writes the labels on the same DC; the two must
    // not be interleaved.
    Gdiplus::Graphics g(p);
    // Back to front, so the lower-numbered monitor ends on top where tiles overlap.
    for (size_t k = n; k-- > 0;) {
      const quillora::cast::PickerRect& r = placed_[k];
      const int w = r.right - r.left, h = r.bottom - r.top;
      if (w <= 0 || h <= 0) continue;
      Gdiplus::GraphicsPath ellipse;
      // A path gradient paints only inside its path, so the ellipse is twice the tile's size to
      // cover the corners. A 100 x 60 tile at (0, 0) gets one from (-50, -30), 200 x 120.
      ellipse.AddEllipse(static_cast<float>((r.left + r.right) / 2 - w), static_cast<float>((r.top + r.bottom) / 2 - h),
                         static_cast<float>(2 * w), static_cast<float>(2 * h));
      Gdiplus::PathGradientBrush gradient(&ellipse);
      // The brightest point lies a fifth of the way down: top 0 and bottom 100 put it at 20.
      gradient.SetCenterPoint(Gdiplus::PointF(static_cast<float>((r.left + r.right) / 2),
                                              static_cast<float>((r.bottom + 4 * r.top) / 5)));
      gradient.SetCenterColor(Gdiplus::Color(0xFF, 0xFB, 0xFC, 0xFE));
      Gdiplus::Color surround(0xFF, 0x99, 0xCC, 0xEE);
      int count = 1;
      gradient.SetSurroundColors(&surround, &count);
      g.FillRectangle(&gradient, r.left, r.top, w, h);
      Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0));
      g.DrawRectangle(&black, r.left, r.top, w, h);
      if (monitors_[k].primary) {
        const int bar = std::min(w, h) / 8;
        Gdiplus::SolidBrush dark(Gdiplus::Color(255, 64, 64, 64));
        g.FillRectangle(&dark, r.left, r.bottom - bar, w, bar);
        g.DrawRectangle(&black, r.left, r.bottom - bar, w, bar);
      }
    }
  }
  labelHeight_ = quillora::cast::screenLabelHeight(H, n);
  if (labelHeight_ > 0 && n > 0) {
    LOGFONTW lf = captionFont(1.0f);
    // A negative height asks GDI for the character height, not the cell height.
    lf.lfHeight = -labelHeight_;
    lf.lfWeight = FW_BOLD;
    platform_windows::ScopedGdiObject<HFONT> font(CreateFontIndirectW(&lf));
    platform_windows::ScopedSelectObject selected(p, font.get());
    SetBkMode(p, TRANSPARENT);
    SetTextColor(p, RGB(0, 0, 0));
    const UINT reading = rtl ? DT_RTLREADING : 0;
    const CString pattern = platform_windows::GetText(L"Cast", L"Scrn#");
    for (size_t k = n; k-- > 0;) {
      const quillora::cast::PickerRect& r = placed_[k];
      const int middle = (r.top + r.bottom) / 2;
      CString label = pattern;
      label.Replace(L"$NUM$", std::to_wstring(k + 1).c_str());
      // The number ends at the tile's middle and the size starts there; DT_NOCLIP lets text wider
      // than a narrow tile run over its edges.
      RECT line = {r.left, middle - labelHeight_, r.right, middle};
      DrawTextW(p, label.GetString(), -1, &line, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | reading);
      const quillora::cast::ClientMonitor& m = monitors_[k];
      // Widened to 64 bits before subtracting, so extreme coordinates cannot overflow.
      const std::wstring size = std::to_wstring(static_cast<int64_t>(m.right) - m.left) + L" x " +
                                std::to_wstring(static_cast<int64_t>(m.bottom) - m.top);
      RECT below = {r.left, middle, r.right, middle + labelHeight_};
      DrawTextW(p, size.c_str(), -1, &below, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
  }
  {
    const uint32_t s = stored();
    const uint64_t chosen = quillora::cast::chosenMonitors(monitors_, s);
    Gdiplus::Graphics g(p);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // The mask has 64 bits, and a shift by 64 or more would be undefined.
    for (size_t k = 0; k < n && k < 64; ++k) {
      if (!(chosen & (uint64_t{1} << k))) continue;
      const quillora::cast::PickerRect& r = placed_[k];
      if (r.right <= r.left || r.bottom <= r.top) continue;
      if (quillora::cast::chosenByStoredMask(monitors_, s, k)) {
        // Frame and badge scale with the control: H = 200 gives a 5 pixel frame and a 25 pixel
        // badge.
        Gdiplus::Pen red(Gdiplus::Color(255, 238, 0, 0), static_cast<float>(std::max(1, H / 40)));
        g.DrawRectangle(&red, r.left, r.top, r.right - r.left, r.bottom - r.top);
      }
      drawBadge(g, r.left, r.top, H / 8);
    }
  }
  FrameRect(p, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  picture.commit();
  measuredWidth = W;
  measuredHeight = H;
}

void CxScreens::onLButtonDown(UINT, int x, int y) {
  const int W = rect.right - rect.left;
  const int hit = quillora::cast::hitScreen(placed_, x, y, W, rtl != FALSE);
  if (hit < 0 || !profile_) return;
  // The profile holds an int; stored() converts it back to unsigned, so bit 31 survives the round
  // trip.
  profile_->WriteProfileInt(kSection, kKey, static_cast<int>(quillora::cast::toggledScreens(stored(), hit)));
  invalidate();
}

}  // namespace cast
