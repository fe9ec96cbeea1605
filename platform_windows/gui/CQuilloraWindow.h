// The base of the system's own windows (print and export, note backup, settings, note
// properties, the sensor report, the cast dialogs ...): a window with the drawn frame of
// QuilloraGUIWin that keeps the list of its windowless controls and routes mouse input
// to them. Subclasses paint their content, controls included, in paintClient, laid out
// in units of dpiX() / 96 and dpiY() / 96 inside contentRect(), and call the controls'
// draw there. A control leaves the list when it is destroyed.
//
// Mouse routing: while a control holds the capture (`capturedControl()`) only it gets the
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
#include "platform_windows/gui/QuilloraFrame.h"

namespace platform_windows {

class CQuilloraWindow : public QuilloraFrame<CWnd> {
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

  // The attached controls in attach order (not owned).
  const std::vector<CxControl*>& controls() const { return controls_; }
  // Appends a control (CxControl::attach); a control already in the list stays once.
  void addControl(CxControl* control);
  // Takes a control out of the list and out of the capture (its destructor does).
  void removeControl(const CxControl* control);
  // The control that holds the mouse, or null.
  CxControl* capturedControl() const { return capturedControl_; }
  // The control takes the mouse from whichever held it.
  void captureControl(CxControl* control);
  // The control gives the mouse up; nothing when another control holds it.
  void releaseControl(const CxControl* control);

 protected:
  void OnDestroy();
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  // Every control that takes a client point, at its own coordinates.
  template <class Deliver>
  int route(int x, int y, Deliver deliver);

  std::vector<CxControl*> controls_;      // not owned
  CxControl* capturedControl_ = nullptr;  // not owned
};

}  // namespace platform_windows
