/*
 * Paints a check box with its caption and flips its state on a click. draw picks target colours
 * from the enabled, pressed and hover state, renders one frame of the transition into an offscreen
 * picture and commits it. In between it hands the current colours to drawContent, which places
 * box, text and tick by reading direction and returns the measured size through drawnWidth and
 * drawnHeight. isChecked has no part in the colours; it only decides whether the tick is drawn.
 */
#include "platform_windows/gui/CxCheckButton.h"

#include <cmath>

#include "platform_windows/gui/CxDrawing.h"

namespace platform_windows {

CxCheckButton::CxCheckButton() {
  hAlign = -1;
  vAlign = -1;
  startLook(255, GetSysColor(COLOR_WINDOWTEXT), 0xFFFFFF);
}

void CxCheckButton::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  const DWORD tick = now();
  float alpha = 1.0f;
  const bool fading = beginFadeFrame(tick, &alpha);
  contentWidth = right - left;
  contentHeight = bottom - top;
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (picture.ok()) {
    applyStartLook(tick);
    if (takeStateChange()) {
      if (!enabled) {
        animateTo(128, GetSysColor(COLOR_BTNSHADOW), 0xCCCCCC, tick);
      } else {
        // Pressed and hovered together give the darker green; just one of the two, such as
        // hovering without a press, gives the pale one.
        const COLORREF back = pressed && hover ? 0xBBDDBB : (pressed || hover) ? 0xDDFFDD : 0xFFFFFF;
        animateTo(255, GetSysColor(COLOR_WINDOWTEXT), back, tick);
      }
    }
    // Each paint during a transition requests the next; without this the colours would stop part
    // way.
    if (transitionRunning(tick)) invalidate();
    {
      ScopedGdiObject<HFONT> font = createCaptionFont(fontScale);
      ScopedSelectObject selected(picture.dc(), font.get());
      drawnWidth = picture.width();
      drawnHeight = picture.height();
      drawContent(picture.dc(), alpha, static_cast<int>(currentForeColor(tick)), currentAlpha(tick),
                  currentBackColor(tick), RECT{0, 0, picture.width(), picture.height()});
      contentWidth = drawnWidth;
      contentHeight = drawnHeight;
    }
    picture.commit();
  }
  // Outside the picture check, so the fade frame begun above is ended even when no picture could
  // be made.
  endFadeFrame(fading, alpha);
}

void CxCheckButton::drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) {
  const float x = static_cast<float>(box.left), y = static_cast<float>(box.top);
  const float r = static_cast<float>(box.right), b = static_cast<float>(box.bottom);
  Gdiplus::Graphics graphics(dc);
  Gdiplus::Font font(dc);
  Gdiplus::StringFormat format(rtl ? Gdiplus::StringFormatFlagsDirectionRightToLeft : 0);
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  const Gdiplus::RectF area(x, y, r - x, b - y);
  Gdiplus::RectF bounds;
  // A single space gives the height of one line, whatever the caption holds: 20 leads to an indent
  // of 24 and a box side of 18.
  graphics.MeasureString(L" ", 1, &font, area, &format, &bounds);
  const int lineHeight = static_cast<int>(std::ceil(bounds.Height));
  const int indent = static_cast<int>(static_cast<float>(lineHeight) * 1.2f);
  graphics.MeasureString(text.GetString(), -1, &font, area, &format, &bounds);
  const float textWidth = bounds.Width, textHeight = bounds.Height;
  drawnWidth = static_cast<int>(std::ceil(indent + textWidth));
  drawnHeight = static_cast<int>(std::ceil(textHeight));

  // Right to left the box sits at the far (right) end and the text just before it: the
  // text's area is cut to its measured width there, so it ends at the box whether or
  // not GDI+ lays right-to-left text out from the right (Wine's does not).
  const float room = (r - x) - indent;
  const float rightToLeftWidth = textWidth < room ? textWidth + 1 : room;
  // With an area 200 wide, an indent of 24 and text 50 wide, room is 176; right to left the text
  // then runs from 125 to 176.
  const Gdiplus::RectF textArea(rtl ? x + room - rightToLeftWidth : x + indent, y, rtl ? rightToLeftWidth : room,
                                b - y);
  const Gdiplus::Color textColour = cxdrawing::withAlpha(static_cast<BYTE>(fade * alpha), static_cast<COLORREF>(extra));
  Gdiplus::SolidBrush textBrush(textColour);
  graphics.DrawString(text.GetString(), -1, &font, textArea, &format, &textBrush);

  const int side = lineHeight - 2;
  // The outline covers side + 1 columns, so the extra 1 keeps its right edge on the area's last
  // column.
  const float boxLeft = rtl ? r - side - 1 : x;
  const float boxTop = y + (static_cast<int>(textHeight) - lineHeight) / 2;
  // Only the fade scales the box's back; the control's alpha, 128 when disabled, dims text,
  // outline and tick.
  Gdiplus::SolidBrush back(cxdrawing::withAlpha(static_cast<BYTE>(fade * 255), colour));
  graphics.FillRectangle(&back, boxLeft, boxTop, static_cast<float>(side), static_cast<float>(side));
  Gdiplus::Pen outline(textColour, 1.0f);
  graphics.DrawRectangle(&outline, boxLeft, boxTop, static_cast<float>(side), static_cast<float>(side));

  if (!isChecked) return;
  // The tick, in twelfths of the box, counted from the top of the area; right to left
  // mirrored about the area's last column.
  const float u = side / 12.0f;
  const float multiples[6][2] = {{5, 10}, {1, 6}, {3, 5}, {5, 7}, {10, 2}, {11, 4}};
  Gdiplus::PointF points[6];
  for (int i = 0; i < 6; ++i) {
    const float across = multiples[i][0] * u;
    points[i] = Gdiplus::PointF(rtl ? (r - 1) - across : x + across, y + multiples[i][1] * u);
  }
  graphics.FillPolygon(&textBrush, points, 6, Gdiplus::FillModeAlternate);
}

// A release outside the button, or without a press, leaves isChecked as it was; the base handler
// runs in either case.
void CxCheckButton::onLButtonUp(UINT flags, int x, int y) {
  // Toggled before the click is posted.
  if (contains(x, y) && pressed && enabled) isChecked = !isChecked;
  CxPushButton::onLButtonUp(flags, x, y);
}

}  // namespace platform_windows
