/*
 * Wraps the common-controls track bar: Create registers the control class and makes the window,
 * and the other methods each turn into TBM_ messages to it. The control itself keeps position,
 * range and step sizes, so nothing is cached here.
 */
#include "classlib/wnd/CSliderCtrl.h"

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The static initializer runs at the first Create only; the track bar class must be registered
  // before a window of it can be made.
  static const BOOL registered = [] {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
    return InitCommonControlsEx(&init);
  }();
  (void)registered;
  return CWnd::Create(TRACKBAR_CLASSW, L"", style, rect, parent, id);
}

int CSliderCtrl::GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }

void CSliderCtrl::SetPos(int position) { SendMessage(TBM_SETPOS, TRUE, position); }

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
  // The minimum is set without a redraw, so that the slider repaints at most once, after both ends
  // are in place.
  SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
  SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

int CSliderCtrl::GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }

int CSliderCtrl::GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }

void CSliderCtrl::SetTicFreq(int frequency) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(frequency)); }

// Returns the previous page size, as the message does.
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }

int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
