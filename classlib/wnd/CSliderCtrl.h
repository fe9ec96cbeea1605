// A slider (track bar). Its scroll notifications reach the parent as WM_HSCROLL or
// WM_VSCROLL with the slider's window; ON_WM_HSCROLL_REFLECT in a subclass takes them
// at the slider itself.
#pragma once

#include "classlib/wnd/CWnd.h"

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetPos() const;
  void SetPos(int position);
  void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetTicFreq(int frequency);
  int SetPageSize(int size);
  int SetLineSize(int size);
};
