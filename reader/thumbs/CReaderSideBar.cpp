/*
 * Hands the bar's window messages to panel_ and keeps the frame's layout in step with the grid's
 * width. setThumbnails ties a grid to this window, CalcFixedLayout tells the frame how wide the
 * bar must be, and onPanelLayout asks for a new layout when the grid reports another width.
 * widthPx_ remembers the last width seen, so that an unchanged report ends there.
 */
#include "reader/thumbs/CReaderSideBar.h"

#include "classlib/wnd/CFrameWnd.h"

namespace reader {

// clang-format off
BEGIN_MESSAGE_MAP(CReaderSideBar, CControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

BOOL CReaderSideBar::create(CWnd* parent, DWORD style, UINT id, float scale) {
  if (!CreateBar(style, parent, id)) return FALSE;
  setScale(scale);
  return TRUE;
}

int CReaderSideBar::OnCreate(LPCREATESTRUCTW cs) {
  if (CControlBar::OnCreate(cs) == -1) return -1;
  panel_.loadCursor();
  return 0;
}

void CReaderSideBar::OnDestroy() {
  // The panel is torn down while the window still exists, before the base class handles the
  // message.
  panel_.destroy();
  CControlBar::OnDestroy();
}

void CReaderSideBar::relayout() {
  if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
}

void CReaderSideBar::setScale(float s) {
  // Written as !(s > 0) so that NaN is refused along with zero and negative scales.
  if (!(s > 0) || s == panel_.scale) return;
  panel_.scale = s;
  // Comes before the window test, so a grid gets the new scale even when the bar has no window.
  if (panel_.thumbnails) panel_.thumbnails->setScale(s);
  if (!m_hWnd) return;
  relayout();
  Invalidate(FALSE);
}

void CReaderSideBar::setThumbnails(CReaderThumbnailsView* grid) {
  if (panel_.thumbnails && panel_.thumbnails != grid) panel_.detach();
  panel_.thumbnails = grid;
  if (!grid) {
    if (m_hWnd) ShowWindow(SW_HIDE);
    return;
  }
  grid->attach(this, m_hWnd);
  // Recorded before setScale and again after it: a layout report raised in between is compared
  // with this grid's width and not the previous grid's, and the final value reflects the scale.
  widthPx_ = grid->panelWidthPixels();
  grid->setScale(panel_.scale);
  widthPx_ = grid->panelWidthPixels();
  if (m_hWnd) ShowWindow(SW_SHOW);
}

CSize CReaderSideBar::CalcFixedLayout(BOOL, BOOL) {
  if (!panel_.thumbnails) return CSize(0, 32767);
  // A grip of 10 and a grid of 200 pixels ask for a bar 210 wide.
  return CSize(panel_.gripWidth() + panel_.thumbnails->panelWidthPixels(), 32767);
}

void CReaderSideBar::onPanelLayout(int, int, int, int, int, int) {
  if (!panel_.thumbnails) return;
  const int width = panel_.thumbnails->panelWidthPixels();
  // Stops the cycle in which a new frame layout leads to another report of the same width.
  if (width == widthPx_) return;
  widthPx_ = width;
  relayout();
  if (m_hWnd) Invalidate(FALSE);
}

// The grid and its grip fill the bar: the border the bar style names is not drawn.
void CReaderSideBar::DoPaint(CDC* dc) { panel_.paint(dc->GetSafeHdc()); }

void CReaderSideBar::OnTimer(UINT_PTR id) {
  // Timers that the panel does not claim go on to the base class.
  if (!panel_.onTimer(id)) CControlBar::OnTimer(id);
}

void CReaderSideBar::OnLButtonDown(UINT, CPoint point) { panel_.onLButtonDown(POINT{point.x, point.y}); }

void CReaderSideBar::OnMouseMove(UINT, CPoint point) { panel_.onMouseMove(POINT{point.x, point.y}); }

void CReaderSideBar::OnLButtonUp(UINT, CPoint point) { panel_.onLButtonUp(POINT{point.x, point.y}); }

BOOL CReaderSideBar::OnMouseWheel(UINT, short delta, CPoint) { return panel_.onMouseWheel(delta) ? TRUE : FALSE; }

void CReaderSideBar::OnSize(UINT type, int cx, int cy) {
  CControlBar::OnSize(type, cx, cy);
  if (panel_.thumbnails) panel_.thumbnails->setScale(panel_.scale);
  Invalidate(FALSE);
}

}  // namespace reader
