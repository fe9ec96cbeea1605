// The drawn frame's message handlers, written once for both framed bases: a window
// (QuilloraFrame<CWnd>, under CQuilloraWindow) and a dialog (QuilloraFrame<CDialog>,
// under CQuilloraDialog). Each handler hands its message to the QuilloraGUIWin
// operation the mix-in names; the bases map what they paint, print and route themselves,
// and may take over a handler here by mapping its message again (calling this one from
// theirs). Instantiated for CWnd and CDialog only (QuilloraFrame.cpp). UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/CWnd.h"
#include "platform_windows/gui/QuilloraGUIWin.h"

namespace platform_windows {

template <class Base>
class QuilloraFrame : public Base, public QuilloraGUIWin {
 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  BOOL OnNcActivate(BOOL active);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  LRESULT OnNcHitTest(CPoint point);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSettingChange(UINT flags, LPCWSTR section);
  void OnNcPaint();
  void OnNcMouseMove(UINT hitTest, CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnNcLButtonUp(UINT hitTest, CPoint point);
  void OnTimer(UINT_PTR id);
  // The frame, then the client through WM_PRINTCLIENT, then the child windows.
  LRESULT OnPrint(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

extern template class QuilloraFrame<CWnd>;
extern template class QuilloraFrame<CDialog>;

}  // namespace platform_windows
