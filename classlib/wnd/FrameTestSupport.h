// Fixtures of the frame classes' tests: a view and a bar that paint one colour each and
// count what reached them, and a frame that holds them as members and makes its
// children in WM_CREATE as a real frame does. Test code only.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>

#include "classlib/wnd/CControlBar.h"
#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CView.h"
#include "classlib/wnd/ScopedWin32.h"

// Rectangles in the tests' messages.
inline void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace testsupport {

class ColourView : public CView {
 public:
  explicit ColourView(COLORREF colour = RGB(255, 255, 255)) : colour_(colour) {}

  int draws = 0;
  int initialUpdates = 0;
  CRect lastClip;  // the clip box of the last OnDraw

 protected:
  void OnDraw(CDC* dc) override {
    ++draws;
    GetClipBox(*dc, &lastClip);
    CRect client;
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(colour_);
    ::FillRect(*dc, &client, brush);
    DeleteObject(brush);
  }
  void OnInitialUpdate() override {
    ++initialUpdates;
    CView::OnInitialUpdate();
  }

 private:
  COLORREF colour_;
};

// A bar of a set thickness whose inside is one colour.
class ColourBar : public CControlBar {
 public:
  explicit ColourBar(int thickness = 20, COLORREF colour = RGB(200, 200, 200)) : colour_(colour) {
    SetBarSize(thickness);
  }
  BOOL Make(DWORD barStyle, CWnd* parent, UINT id) { return CreateBar(WS_VISIBLE | barStyle, parent, id); }

 protected:
  void DoPaint(CDC* dc) override {
    CControlBar::DoPaint(dc);
    CRect inside;
    GetClientRect(&inside);
    CalcInsideRect(inside, IsHorizontal());
    HBRUSH brush = CreateSolidBrush(colour_);
    ::FillRect(*dc, &inside, brush);
    DeleteObject(brush);
  }

 private:
  COLORREF colour_;
};

// A frame whose children are made by `children` in WM_CREATE (-1 when it fails).
class TestFrame : public CFrameWnd {
 public:
  std::function<bool(TestFrame&)> children;
  // The window goes first, while the whole object still takes its children's messages.
  ~TestFrame() override { DestroyWindow(); }

  // Whose client area is width x height, at (x, y) on the screen.
  void Place(int x, int y, int width, int height) {
    CRect r(x, y, x + width, y + height);
    AdjustWindowRectEx(&r, GetStyle(), GetMenu() != nullptr, GetExStyle());
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const LRESULT result = CFrameWnd::WindowProc(message, wParam, lParam);
    if (message != WM_CREATE || result == -1) return result;
    return !children || children(*this) ? 0 : -1;
  }
};

// A child window's rectangle in its parent's client coordinates.
inline CRect placeOf(HWND child) {
  CRect r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace testsupport
