/*
 * Paints a swatch from the fields selected and colour. setColour asks for a repaint itself, while
 * deselect only clears the flag and leaves the repaint to others.
 */
#include "reader/dialogs/CStaticEx.h"

#include "classlib/wnd/CPaintDC.h"

namespace reader {

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CStaticEx::deselect() {
  selected = 0;
  return TRUE;
}

void CStaticEx::setColour(COLORREF c) {
  colour = c;
  Invalidate(FALSE);
}

// OnPaint covers the whole client area, so erasing first would only add flicker.
BOOL CStaticEx::OnEraseBkgnd(CDC*) { return TRUE; }

void CStaticEx::OnPaint() {
  CPaintDC dc(this);
  RECT r;
  GetClientRect(&r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (selected) {
    const HBRUSH border = CreateSolidBrush(kSelectionColour);
    RECT ring = r;
    // One-pixel frames, each a pixel further in, fill the margin; the first covers the black
    // frame.
    for (int i = 0; i < kMargin; ++i) {
      FrameRect(dc, &ring, border);
      InflateRect(&ring, -1, -1);
    }
    DeleteObject(border);
  }
  RECT inner = r;
  InflateRect(&inner, -kMargin, -kMargin);
  const HBRUSH fill = CreateSolidBrush(colour);
  FillRect(dc, &inner, fill);
  DeleteObject(fill);
}

}  // namespace reader
