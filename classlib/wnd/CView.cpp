/*
 * Connects a view's window messages to its overridable methods and keeps the frame's active view
 * in step with them. Painting runs from OnPaint through OnPrepareDC to OnDraw, and the
 * initial-update message calls OnInitialUpdate. A click can make the view active, while destroying
 * the window or the object takes it out of the frame again.
 */
#include "classlib/wnd/CView.h"

#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CPaintDC.h"

namespace {

LPCWSTR viewClassName() {
  // Registered at first use; the static string keeps the returned pointer valid for later window
  // creations.
  static const CString name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                  reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return name;
}

}  // namespace

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MOUSEACTIVATE, &CView::OnMouseActivateMessage)
  ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  // Its window goes without messages now (CWnd's destructor): the frame must not keep
  // routing commands to a dead object.
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  }
}

CFrameWnd* CView::GetParentFrame() const { return CFrameWnd::FromDescendant(m_hWnd); }

BOOL CView::PreCreateWindow(CREATESTRUCTW& cs) {
  // A class already chosen by the caller or a subclass is kept.
  if (!cs.lpszClass) cs.lpszClass = viewClassName();
  return CWnd::PreCreateWindow(cs);
}

void CView::OnInitialUpdate() { Invalidate(); }

void CView::OnActivateView(BOOL activate, CView* activated, CView*) {
  if (!activate || activated != this || !m_hWnd) return;
  CFrameWnd* frame = GetParentFrame();
  // Focus is taken only while the frame is the active window, so activating a view does not pull
  // the focus away from another window.
  if (frame && ::GetActiveWindow() == frame->GetSafeHwnd()) SetFocus();
}

void CView::OnPrepareDC(CDC*) {}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::OnDestroy() {
  // Done before the base class handles the message, while m_hWnd can still lead to the frame.
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  }
  CWnd::OnDestroy();
}

LRESULT CView::OnMouseActivateMessage(WPARAM, LPARAM) {
  // Default processing decides first; the two EAT results mean the click is discarded, so it must
  // not switch views either.
  const LRESULT result = Default();
  if (result == MA_NOACTIVATEANDEAT || result == MA_ACTIVATEANDEAT) return result;
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() != this) frame->SetActiveView(this);
  }
  return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}
