// A windowless check button: a box (with a tick while checked) and the text beside it,
// the box at the far side and the tick mirrored right to left. A click toggles
// isChecked first and then posts WM_COMMAND (id, BN_CLICKED, owner window), so the owner
// reads the new state. UI thread of the owner.
#pragma once

#include "platform_windows/gui/CxPushButton.h"

namespace platform_windows {

class CxCheckButton : public CxPushButton {
 public:
  // Near alignment; window-text colour on white.
  CxCheckButton();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onLButtonUp(UINT flags, int x, int y) override;
  // extra is the text colour (a COLORREF), colour the box's back colour.
  void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) override;

  // Read and written by owners.
  BOOL isChecked = FALSE;
};

}  // namespace platform_windows
