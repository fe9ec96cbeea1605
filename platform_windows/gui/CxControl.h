// The base of the windowless controls of the own windows: a text label that owns no
// window handle. It is attached to a CQuilloraWindow, which keeps it in its control
// list, calls its draw from its own paint code with the rectangle its layout chose, and
// routes mouse input to it. Dialogs derive their own controls and override the numbered
// virtual operations, so their order and the meaning of every argument are a contract:
// 0 destructor, 1 draw, 2 onMouseMove, 3 onLButtonDown, 4 onLButtonUp, 5 onMouseWheel,
// 6 onAnimationStep.
//
// Controls are plain members of their owner object and attached once; the owner's list
// only points at them. Mouse coordinates are relative to the top-left corner of `rect`,
// except the wheel's, which are screen coordinates. UI thread of the owner only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/CString.h"
#include "classlib/wnd/CDC.h"

namespace platform_windows {

class CQuilloraWindow;

class CxControl {
 public:
  CxControl();
  virtual ~CxControl();
  CxControl(const CxControl&) = delete;
  CxControl& operator=(const CxControl&) = delete;

  // Draws the control into (left, top)-(right, bottom) of dc, owner client coordinates,
  // and keeps that rectangle.
  virtual void draw(CDC* dc, int left, int top, int right, int bottom);
  virtual void onMouseMove(UINT flags, int x, int y);
  virtual void onLButtonDown(UINT flags, int x, int y);
  virtual void onLButtonUp(UINT flags, int x, int y);
  virtual void onMouseWheel(UINT flags, short delta, int x, int y);
  // Every drawn frame of a running fade, and the frame in which it ends.
  virtual void onAnimationStep();

  // Appends the control to the owner's list and keeps its command id; returns 1.
  int attach(CQuilloraWindow* owner, int id);
  // A null text is the empty text. Invalidates the control.
  void setText(const wchar_t* text);
  CString getText() const { return text; }
  void setRightToLeft(BOOL on);

  CQuilloraWindow* getOwner() const { return owner; }
  int getId() const { return id; }

  // Set by owners: alignment across and down (negative near, 0 centre, positive far),
  // and the factor on the owner's caption-font height.
  int8_t hAlign = -1;
  int8_t vAlign = -1;
  float fontScale = 1.0f;
  // Read by owners: the rectangle of the last draw and the content size it measured.
  RECT rect = {0, 0, 0, 0};
  int measuredWidth = 0;
  int measuredHeight = 0;

 protected:
  // InvalidateRect(owner window, &rect, FALSE) while attached to a window.
  void invalidate();
  // The owner's animation tick (the system tick while unattached).
  uint32_t now() const;
  // The owner's window, or null.
  HWND ownerWindow() const;

  CQuilloraWindow* owner = nullptr;  // not owned
  int id = 0;
  CString text;
  BOOL rtl = FALSE;
};

}  // namespace platform_windows
