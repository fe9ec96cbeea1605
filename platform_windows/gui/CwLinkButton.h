// A real button window drawn as a link, for ordinary dialog templates (the settings
// pages, the reader's about box): bound to a push button of the template, which it turns
// owner-drawn; it draws its text in the hot-light colour on backColor, highlighted and
// underlined while hovered (a dark link blue where those do not read on backColor), with
// the hand cursor, double-buffered. A click is posted to the parent as WM_COMMAND (id,
// BN_CLICKED, own window). UI thread.
#pragma once

#include "classlib/wnd/CButton.h"

namespace platform_windows {

class CwLinkButton : public CButton {
  DECLARE_DYNAMIC(CwLinkButton)

 public:
  // The back colour COLOR_BTNFACE.
  CwLinkButton();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  // Fills the item with backColor.
  virtual void drawBackground(DRAWITEMSTRUCT* item);

  BOOL hover = FALSE;
  COLORREF backColor;

 protected:
  // A push or default push button becomes owner-drawn.
  void PreSubclassWindow() override;
  void drawLinkText(DRAWITEMSTRUCT* item);

  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);

  DECLARE_MESSAGE_MAP()
};

}  // namespace platform_windows
