/*
 * Draws a push button whose text opacity and two colours move from one look to the next. draw
 * takes the state change and starts the animation towards stateLook before the base class draws;
 * drawContent then paints with the opacity and back colour it is handed and asks for the current
 * text colour itself. GDI+ must be running by then.
 */
#include "cast/client/CastStartButton.h"

#include <objidl.h>

#include <gdiplus.h>

namespace cast {

CastStartButton::CastStartButton() { startLook(kIdle.alpha, kIdle.text, kIdle.back); }

CastStartButton::Look CastStartButton::stateLook() const {
  // Disabled is tested first, so a disabled button under the mouse keeps the disabled look.
  if (!enabled) return kDisabled;
  return (pressed || hover) ? kActive : kIdle;
}

void CastStartButton::draw(CDC* dc, int left, int top, int right, int bottom) {
  // Taken before the push button's own draw, which then finds no change to act on.
  const DWORD tick = now();
  applyStartLook(tick);
  if (takeStateChange()) {
    const Look look = stateLook();
    animateTo(look.alpha, look.text, look.back, tick);
  }
  CxPushButton::draw(dc, left, top, right, bottom);
}

void CastStartButton::drawContent(HDC dc, float, int, BYTE alpha, COLORREF colour, RECT box) {
  Gdiplus::Graphics graphics(dc);
  const Gdiplus::RectF area(static_cast<float>(box.left), static_cast<float>(box.top),
                            static_cast<float>(box.right - box.left), static_cast<float>(box.bottom - box.top));
  // The back is opaque; the state's opacity is the text's.
  Gdiplus::SolidBrush fill(Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  graphics.FillRectangle(&fill, area);
  // Takes the font currently selected in dc, so the caller has to select it first.
  Gdiplus::Font font(dc);
  const COLORREF ink = currentForeColor(now());
  // The disabled alpha of 128 draws the text at about half strength over the opaque back.
  Gdiplus::SolidBrush brush(Gdiplus::Color(alpha, GetRValue(ink), GetGValue(ink), GetBValue(ink)));
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  graphics.DrawString(text.GetString(), -1, &font, area, &format, &brush);
  Gdiplus::RectF bounds;
  graphics.MeasureString(text.GetString(), -1, &font, area, &format, &bounds);
  drawnWidth = static_cast<int>(bounds.Width);
  drawnHeight = static_cast<int>(bounds.Height);
}

}  // namespace cast
