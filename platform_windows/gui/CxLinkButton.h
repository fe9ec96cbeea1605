// A windowless link: text in the system's hot-light colour, highlighted and underlined
// while hovered or pressed; a click posts WM_COMMAND (id, BN_CLICKED, owner window) as
// the push button does. UI thread of the owner.
#pragma once

#include "platform_windows/gui/CxPushButton.h"

namespace platform_windows {

class CxLinkButton : public CxPushButton {
 public:
  // Centred text in COLOR_HOTLIGHT.
  CxLinkButton();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  // extra: underline (non-zero); colour: the text colour.
  void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) override;
};

}  // namespace platform_windows
