/*
 * Docks a bar to an edge of its frame, draws its borders and refreshes its child controls.
 * PreCreateWindow moves the bar bits into m_dwStyle, which then steers layout, borders and
 * painting alike. On WM_SIZEPARENT the bar cuts its place out of the shared free rectangle, so
 * whoever is asked next sees only the remainder. The idle message runs separately and sends each
 * child's command through the frame.
 */
#include "classlib/wnd/CControlBar.h"

#include <algorithm>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CPaintDC.h"

namespace {

// One line per border named in the style.
constexpr int kBorderWidth = 1;

// Along an edge a stretched bar asks for this; the layout cuts it to what there is.
constexpr int kStretched = 32767;

LPCWSTR barClassName() {
  // Registered on first use; the static string keeps the returned pointer valid.
  static const CString name =
      AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  return name;
}

}  // namespace

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_PAINT()
  ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BOOL CControlBar::CreateBar(DWORD style, CWnd* parent, UINT id, LPCWSTR className) {
  // The bar is a child window, so the parent's window must exist already.
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  // The empty rectangle is enough, as a docked bar gets its place at the next layout.
  return Create(className, nullptr, style | WS_CHILD, CRect(), parent, id);
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCTW& cs) {
  // The bar bits share the low 16 bits with control-specific window styles, so they are taken out
  // before the window is made. CBRS_TOP, for example, leaves 0x2800 here and nothing of it in
  // cs.style.
  m_dwStyle = static_cast<DWORD>(cs.style) & CBRS_ALL;
  cs.style = static_cast<LONG>(static_cast<DWORD>(cs.style) & ~CBRS_ALL);
  if (!cs.lpszClass) cs.lpszClass = barClassName();
  return CWnd::PreCreateWindow(cs);
}

void CControlBar::SetBarStyle(DWORD style) {
  const DWORD bordersBefore = m_dwStyle & CBRS_BORDER_ANY;
  m_dwStyle = style & CBRS_ALL;
  // Only a border change shows at once; a changed edge needs a layout, which the caller must
  // start.
  if (m_hWnd && bordersBefore != (m_dwStyle & CBRS_BORDER_ANY)) Invalidate();
}

void CControlBar::SetBarSize(int thickness, int length) {
  thickness_ = std::max(thickness, 0);
  length_ = std::max(length, 0);
}

void CControlBar::CalcInsideRect(CRect& rect, BOOL) const {
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += kBorderWidth;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += kBorderWidth;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= kBorderWidth;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= kBorderWidth;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  const int along = stretch ? kStretched : length_;
  CSize size = horizontal ? CSize(along, thickness_) : CSize(thickness_, along);
  // The borders come on top of the inside; a stretched length stays as it is.
  CRect inside;
  // Insetting an empty rectangle gives a negative size: with all four borders it becomes (1, 1,
  // -1, -1), width -2, and subtracting that adds 2. A bar of length 100 and thickness 24 thus asks
  // for 102 by 26.
  CalcInsideRect(inside, horizontal);
  if (!(stretch && horizontal)) size.cx -= inside.Width();
  if (!(stretch && !horizontal)) size.cy -= inside.Height();
  return size;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // Its own visible bit: the frame may not be shown yet.
  if (!layout || !(GetStyle() & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY)) return 0;
  const CRect free(layout->rect);
  const BOOL horizontal = IsHorizontal();
  CSize size = CalcFixedLayout(layout->bStretch, horizontal);
  // The inner max keeps the upper limit from falling below 0 when earlier bars used up the space;
  // std::clamp is undefined with crossed limits.
  size.cx = std::clamp(static_cast<int>(size.cx), 0, std::max(free.Width(), 0));
  size.cy = std::clamp(static_cast<int>(size.cy), 0, std::max(free.Height(), 0));

  CRect place(free.TopLeft(), size);
  if (horizontal) {
    // Thicknesses add up across the edge, while along it the longest bar counts.
    layout->sizeTotal.cy += size.cy;
    layout->sizeTotal.cx = std::max(layout->sizeTotal.cx, size.cx);
    if (m_dwStyle & CBRS_ALIGN_TOP) {
      // In a free area of 300 by 200, a top bar of thickness 20 with one border is placed at (0,
      // 0, 300, 21), and the free top moves to 21.
      layout->rect.top += size.cy;
    } else {
      // The place starts at the free area's top left, so a bottom bar moves down by what is left
      // over: 200 - 21 = 179.
      place.OffsetRect(0, free.Height() - size.cy);
      layout->rect.bottom -= size.cy;
    }
  } else {
    layout->sizeTotal.cx += size.cx;
    layout->sizeTotal.cy = std::max(layout->sizeTotal.cy, size.cy);
    if (m_dwStyle & CBRS_ALIGN_LEFT) {
      layout->rect.left += size.cx;
    } else {
      place.OffsetRect(free.Width() - size.cx, 0);
      layout->rect.right -= size.cx;
    }
  }
  AfxRepositionWindow(layout, m_hWnd, place);
  return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM disableIfNoHandler, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  if (CFrameWnd* frame = GetParentFrame()) OnUpdateCmdUI(frame, static_cast<BOOL>(disableIfNoHandler));
  return 0;
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  CCmdUI state;
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    // Children with these ids stand for no command and keep their state.
    if (id == 0 || id == 0xFFFF) continue;
    state.m_nID = id;
    // With m_pMenu left null, the CCmdUI operations act on this child window.
    state.m_pOther = child;
    state.DoUpdate(target, disableIfNoHandler);
  }
}

CFrameWnd* CControlBar::GetParentFrame() const { return CFrameWnd::FromDescendant(m_hWnd); }

void CControlBar::OnPaint() {
  CPaintDC dc(this);
  DoPaint(&dc);
}

void CControlBar::DoPaint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CRect inside = client;
  // The lines fill whatever lies between the two rectangles, so an override of CalcInsideRect that
  // insets further gets wider ones.
  CalcInsideRect(inside, IsHorizontal());
  // A system colour brush belongs to Windows and must not be deleted.
  HBRUSH line = GetSysColorBrush(COLOR_BTNSHADOW);
  const HDC hdc = dc->GetSafeHdc();
  if (inside.left > client.left) ::FillRect(hdc, CRect(client.left, client.top, inside.left, client.bottom), line);
  if (inside.right < client.right) ::FillRect(hdc, CRect(inside.right, client.top, client.right, client.bottom), line);
  if (inside.top > client.top) ::FillRect(hdc, CRect(client.left, client.top, client.right, inside.top), line);
  if (inside.bottom < client.bottom)
    ::FillRect(hdc, CRect(client.left, inside.bottom, client.right, client.bottom), line);
}
