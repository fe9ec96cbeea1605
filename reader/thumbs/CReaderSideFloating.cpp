/*
 * Runs the popup from show to hide: show places the window, creates it and attaches the grid, and
 * a timer then drives the opacity through fade_. Input, layout reports and background erases call
 * keepShown, which counts as use. When the opacity reaches zero, fadeTick hides the panel and
 * tells onFadedOut. The grid is let go on both ways out, hide and OnDestroy, since the window can
 * also be destroyed from outside.
 */
#include "reader/thumbs/CReaderSideFloating.h"

#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CPaintDC.h"

namespace reader {

// clang-format off
BEGIN_MESSAGE_MAP(CReaderSideFloating, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

RECT CReaderSideFloating::placement(int rightSide, int widthPx, const RECT& area) const {
  // Only the inner edge moves; the other three stay on the area. For an area from 0 to 1000, a
  // grip of 10 and a width of 200, the right side gives 790 to 1000 and the left side 0 to 210.
  RECT r = area;
  const int grip = panel_.gripWidth();
  if (rightSide) {
    r.left = area.right - grip - widthPx;
  } else {
    r.right = area.left + grip + widthPx;
  }
  return r;
}

BOOL CReaderSideFloating::show(CReaderThumbnailsView* grid, CWnd* parent) {
  if (panel_.thumbnails && panel_.thumbnails != grid) panel_.detach();
  if (!grid || grid->rowCount() == 0) return FALSE;
  // hide clears panel_.thumbnails, so the grid is stored only after it.
  if (m_hWnd) hide();
  const RECT area{grid->area.left, grid->area.top, grid->area.right, grid->area.bottom};
  const RECT r = placement(grid->rightSide, grid->panelWidthPixels(), area);
  static const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                       static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Set before CreateEx because creation already sends messages to this class's handlers; undone
  // below if creation fails.
  panel_.thumbnails = grid;
  if (!CreateEx(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW, className, L"", WS_POPUP | WS_VISIBLE, r, parent,
                0)) {
    panel_.thumbnails = nullptr;
    return FALSE;
  }
  // Has to follow creation, as the window handle is the grid's key.
  grid->attach(this, m_hWnd);
  grid->setScale(panel_.scale);
  // Starts at one fade step. A layered window stays invisible until its attributes are set, so
  // this call is what first shows it.
  fade_.alpha = model::PanelFade::kStep;
  SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(fade_.alpha), LWA_ALPHA);
  return TRUE;
}

int CReaderSideFloating::OnCreate(LPCREATESTRUCTW cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  panel_.loadCursor();
  fade_.start(now());
  fadeTimer_ = SetTimer(kFadeTimer, model::PanelFade::kTickMs);
  return 0;
}

void CReaderSideFloating::OnDestroy() {
  if (fadeTimer_) KillTimer(kFadeTimer);
  fadeTimer_ = 0;
  panel_.destroy();
  // Destroyed with its owner: the grid must not go on naming this window.
  panel_.detach();
  panel_.thumbnails = nullptr;
  CWnd::OnDestroy();
}

void CReaderSideFloating::hide() {
  // The grid is released first, so it no longer names the window while that is being destroyed.
  // OnDestroy then finds no grid in panel_.
  panel_.detach();
  panel_.thumbnails = nullptr;
  if (m_hWnd) DestroyWindow();
}

void CReaderSideFloating::setScale(float s) {
  if (!(s > 0) || s == panel_.scale) return;
  panel_.scale = s;
  if (m_hWnd) {
    if (CFrameWnd* frame = CFrameWnd::FromDescendant(m_hWnd)) frame->RecalcLayout(TRUE);
    Invalidate(FALSE);
  }
  if (panel_.thumbnails) panel_.thumbnails->setScale(s);
}

void CReaderSideFloating::onPanelLayout(int rightSide, int widthPx, int left, int top, int right, int bottom) {
  // Stands before the early return, so a layout report counts as use even when there is nothing to
  // move.
  fade_.keepShown(now());
  if (!panel_.thumbnails || !m_hWnd) return;
  const RECT r = placement(rightSide, widthPx, RECT{left, top, right, bottom});
  ::MoveWindow(m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  Invalidate(FALSE);
}

void CReaderSideFloating::onRowChosen() { fade_.rowChosen(now()); }

void CReaderSideFloating::fadeTick() {
  if (!fade_.tick(now())) return;
  if (fade_.alpha > 0) {
    SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(fade_.alpha), LWA_ALPHA);
    return;
  }
  // The callback comes last and so finds the window gone and the grid released.
  hide();
  if (onFadedOut) onFadedOut();
}

void CReaderSideFloating::OnPaint() {
  CPaintDC dc(this);
  panel_.paint(dc.GetSafeHdc());
}

void CReaderSideFloating::OnTimer(UINT_PTR id) {
  if (id == kFadeTimer) {
    fadeTick();
    return;
  }
  if (!panel_.onTimer(id)) CWnd::OnTimer(id);
}

BOOL CReaderSideFloating::OnEraseBkgnd(CDC*) {
  // An erase counts as use. The repaints asked for here with Invalidate(FALSE) request no erase,
  // so they do not prolong the stay by themselves.
  fade_.keepShown(now());
  return TRUE;
}

void CReaderSideFloating::OnLButtonDown(UINT, CPoint point) {
  fade_.keepShown(now());
  panel_.onLButtonDown(POINT{point.x, point.y});
}

void CReaderSideFloating::OnMouseMove(UINT, CPoint point) {
  // Only a move that the panel reports as handled counts as use; a pointer merely passing over
  // does not have to.
  if (panel_.onMouseMove(POINT{point.x, point.y})) fade_.keepShown(now());
}

void CReaderSideFloating::OnLButtonUp(UINT, CPoint point) { panel_.onLButtonUp(POINT{point.x, point.y}); }

BOOL CReaderSideFloating::OnMouseWheel(UINT, short delta, CPoint) {
  if (delta != 0) fade_.keepShown(now());
  return panel_.onMouseWheel(delta) ? TRUE : FALSE;
}

void CReaderSideFloating::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Invalidate(FALSE);
}

}  // namespace reader
