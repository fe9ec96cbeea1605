/*
 * Builds the link off screen and then copies it to the window. A draw first turns a changed state
 * into a colour transition, then reads opacity and colour at that same tick and hands them to
 * drawContent. That method leaves the measured text size in drawnWidth and drawnHeight, which draw
 * then publishes as the content size.
 */
#include "platform_windows/gui/CxLinkButton.h"

#include "platform_windows/gui/CxDrawing.h"

namespace platform_windows {

CxLinkButton::CxLinkButton() { startLook(255, GetSysColor(COLOR_HOTLIGHT), 0); }

void CxLinkButton::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  const DWORD tick = now();
  float alpha = 1.0f;
  const bool fading = beginFadeFrame(tick, &alpha);
  // The box's size stands as the content size when no picture can be made.
  contentWidth = right - left;
  contentHeight = bottom - top;
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (picture.ok()) {
    // Must come before the state check, because animateTo drops a start look that is still
    // pending.
    applyStartLook(tick);
    if (takeStateChange()) {
      if (!enabled) {
        animateTo(128, GetSysColor(COLOR_BTNSHADOW), 0, tick);
      } else {
        animateTo(255, GetSysColor(pressed || hover ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT), 0, tick);
      }
    }
    // Asks for the next frame; without it the colours would stay at this step until something else
    // repaints.
    if (transitionRunning(tick)) invalidate();
    {
      ScopedGdiObject<HFONT> font = createCaptionFont(fontScale);
      ScopedSelectObject selected(picture.dc(), font.get());
      drawnWidth = picture.width();
      drawnHeight = picture.height();
      drawContent(picture.dc(), alpha, pressed || hover, currentAlpha(tick), currentForeColor(tick),
                  RECT{0, 0, picture.width(), picture.height()});
      contentWidth = drawnWidth;
      contentHeight = drawnHeight;
    }
    picture.commit();
  }
  endFadeFrame(fading, alpha);
}

void CxLinkButton::drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  // Takes the font selected in dc, so the caller must have selected one.
  Gdiplus::Font font(dc);
  // The two opacities multiply and the fraction is cut: fade 0.5 on a disabled link's 128 gives
  // 64.
  const Gdiplus::Color textColour = cxdrawing::withAlpha(static_cast<BYTE>(fade * alpha), colour);
  Gdiplus::SolidBrush brush(textColour);
  Gdiplus::StringFormat format;
  format.SetAlignment(cxdrawing::alignment(hAlign));
  format.SetLineAlignment(cxdrawing::alignment(vAlign));
  const Gdiplus::RectF area(static_cast<float>(box.left), static_cast<float>(box.top),
                            static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
  graphics.DrawString(text.GetString(), -1, &font, area, &format, &brush);
  Gdiplus::RectF bounds;
  graphics.MeasureString(text.GetString(), -1, &font, area, &format, &bounds);
  if (extra) {
    // The text's box placed by the alignments (GDI+ does not always place the measured
    // box itself), and the line along its last row.
    const float x = area.X + (area.Width - bounds.Width) * cxdrawing::alignmentShare(hAlign);
    const float y = area.Y + (area.Height - bounds.Height) * cxdrawing::alignmentShare(vAlign);
    Gdiplus::Pen line(textColour, 1.0f);
    // With y 10 and height 16 the line runs at 25.
    graphics.DrawLine(&line, x, y + bounds.Height - 1, x + bounds.Width, y + bounds.Height - 1);
  }
  drawnWidth = static_cast<int>(bounds.Width);
  drawnHeight = static_cast<int>(bounds.Height);
}

}  // namespace platform_windows
