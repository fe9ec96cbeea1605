// A tab control. With TCS_OWNERDRAWFIXED the parent's WM_DRAWITEM for the tabs comes
// back to DrawItem.
#pragma once

#include "classlib/wnd/CWnd.h"

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The new tab's position, or -1.
  int InsertItem(int index, LPCWSTR text, LPARAM data = 0);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  // The previous selection, or -1.
  int SetCurSel(int index);
  BOOL GetItemRect(int index, RECT* rect) const;
  // larger FALSE: the display area of a window rectangle; TRUE: the window rectangle of
  // a display area. Both in the tab control's parent coordinates.
  void AdjustRect(BOOL larger, RECT* rect) const;
  CString GetItemText(int index) const;

  // Owner-drawn tabs; the default draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT item);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
