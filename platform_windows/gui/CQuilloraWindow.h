// The base of the system's own windows (print and export, note backup, settings, note
// properties, the sensor report, the cast dialogs ...): a window with the drawn frame of
// QuilloraGUIWin that owns the list of its windowless controls and routes mouse input to
// them. Subclasses paint their content, controls included, in paintClient, laid out in
// units of dpiX / 96 and dpiY / 96 inside contentRect, and call the controls' draw there.
//
// Mouse routing: while a control holds the capture (`capturedControl`) only it gets the
// mouse; otherwise every control whose rect holds the point does, in attach order, at
// its own coordinates (the wheel in screen coordinates). The window's handlers route
// WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP and WM_MOUSEWHEEL; windows with handlers of
// their own call the route operations from them.
//
// A subclass whose members are child windows or controls destroys its window in its own
// destructor (CWnd's rule); this base does so too, so WM_DESTROY always runs while the
// frame is whole. UI thread only.
#pragma once

#include <vector>

#include "classlib/wnd/CWnd.h"
#include "platform_windows/gui/CxControl.h"
#include "platform_windows/gui/QuilloraGUIWin.h"

namespace platform_windows {

class CQuilloraWindow : public CWnd, public QuilloraGUIWin {
  DECLARE_DYNAMIC(CQuilloraWindow)

 public:
  CQuilloraWindow();
  ~CQuilloraWindow() override;

  // Closes the window the way the subclass means (destroy it, delete the object ...).
  virtual void close() = 0;

  // The routes of the mouse to the controls; 1 when a control received the event.
  // Client coordinates, except the wheel's, which are screen coordinates.
  int routeMouseMove(UINT flags, int x, int y);
  int routeLButtonDown(UINT flags, int x, int y);
  int routeLButtonUp(UINT flags, int x, int y);
  int routeMouseWheel(UINT flags, short delta, int x, int y);

  // Recomputes the frame and repaints the whole window.
  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;

  std::vector<CxControl*> controls;      // not owned: the attached controls in attach order
  CxControl* capturedControl = nullptr;  // not owned: the control that holds the mouse, or null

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
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrint(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Every control that takes a client point, at its own coordinates.
  template <class Deliver>
  int route(int x, int y, Deliver deliver);
};

}  // namespace platform_windows
