// A bar docked to one edge of its frame (a tool bar, a side bar, a status line). Its
// alignment style names the edge; at each layout of the frame (WM_SIZEPARENT) a visible
// bar takes from the remaining client rectangle the size CalcFixedLayout asks for on
// that edge, and a hidden bar takes nothing. While the thread is idle
// (WM_IDLEUPDATECMDUI) a visible bar updates what it shows of the commands against its
// frame's command routing (OnUpdateCmdUI).
//
// The bar style (CBRS_...) is kept by the object, apart from the window style: the
// CBRS_ bits of the style given to Create go there. The borders it names are drawn
// inside the client area, one line each (DoPaint); CalcInsideRect is what is left.
//
// Derived bars give their size (SetBarSize, or CalcFixedLayout overridden) and paint
// what is inside (DoPaint after the base's). UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/AfxFrameLayout.h"
#include "classlib/wnd/CWnd.h"

class CFrameWnd;

// The bar styles: the edges drawn, and the edge of the frame the bar docks to.
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
// Every bit of a Create style that belongs to the bar style.
constexpr DWORD CBRS_ALL = 0xFFFF;

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)

 public:
  CControlBar() = default;

  // A child bar of parent with the id (one of AFX_IDW_CONTROLBAR_FIRST..LAST, or any id
  // a frame's layout includes); the CBRS_ bits of style become the bar style. A null
  // class: the bar class (button-face ground).
  BOOL CreateBar(DWORD style, CWnd* parent, UINT id, LPCWSTR className = nullptr);

  DWORD GetBarStyle() const { return m_dwStyle; }
  // A new edge takes effect at the frame's next layout; new borders are drawn now.
  void SetBarStyle(DWORD style);
  // Docked to the top or bottom edge (else to a side, or not docked).
  BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

  // What the bar shows inside its borders: thickness across its edge (height of a
  // horizontal bar, width of a vertical one) and length along it when not stretched.
  void SetBarSize(int thickness, int length = 0);
  int GetThickness() const { return thickness_; }

  // The size the bar asks for, borders included: thickness across; along the edge 32767
  // when stretched (the layout cuts it to what there is), else its own length.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // rect (a client rectangle) less the borders.
  virtual void CalcInsideRect(CRect& rect, BOOL horizontal) const;

  // Updates what the bar shows of each command against target's routing. The default
  // runs one CCmdUI per child window with a control id (a button, a check box): update
  // handlers enable, check or rename it; with disableIfNoHandler a command nobody
  // handles is disabled.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

  // The frame the bar belongs to: its nearest ancestor that is a frame, or null.
  CFrameWnd* GetParentFrame() const;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // Paints the bar: the default draws the borders (the ground is the class's).
  virtual void DoPaint(CDC* dc);

  void OnPaint();
  LRESULT OnSizeParent(WPARAM, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM disableIfNoHandler, LPARAM);

  DWORD m_dwStyle = 0;  // the bar style (CBRS_...)

  DECLARE_MESSAGE_MAP()

 private:
  int thickness_ = 0;
  int length_ = 0;
};
