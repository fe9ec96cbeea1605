// A button control (push, check, radio, group box, owner-drawn). An owner-drawn button
// (BS_OWNERDRAW) draws itself: the parent's WM_DRAWITEM comes back to the button's
// DrawItem, so a subclass overrides DrawItem instead of the parent drawing it.
#pragma once

#include "classlib/wnd/CWnd.h"

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(highlight)); }
  // The BS_ type and flags of the style.
  UINT GetButtonStyle() const { return GetStyle() & 0xFFFF; }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }

  // Draws an owner-drawn button; the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

 protected:
  // WM_DRAWITEM goes to DrawItem; the rest to the reflected entries of the map.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
