/*
 * Runs a frame window around its bars and one view. LoadFrame collects the resources, makes the
 * window, sends the first update to the descendants and only then picks the active view and sets
 * the title. Sizing leads to RecalcLayout, where RepositionBars lets each bar take its share of
 * one common rectangle and gives the pane the rest. The active view is the shared state behind
 * command routing and focus. Delayed title and layout requests are kept as flags until the idle
 * message carries them out.
 */
#include "classlib/wnd/CFrameWnd.h"

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CControlBar.h"
#include "classlib/wnd/CView.h"
#include "classlib/wnd/CWinApp.h"

namespace {

// The colon counts too, so "C:notes.txt" gives the name "notes".
bool isSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/' || ch == L':'; }

// The first part of a resource string: MFC-style resources keep further parts after '\n'.
CString loadTitle(HINSTANCE module, UINT id, bool* found) {
  const wchar_t* text = nullptr;
  // A length of 0 asks for a read-only pointer into the resource, which is not ended by 0.
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  *found = length > 0 && text;
  if (!*found) return CString();
  // "Reader\nDocument" gives "Reader"; without a line break the whole string is taken.
  int end = 0;
  while (end < length && text[end] != L'\n') ++end;
  return CString(text, end);
}

}  // namespace

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CFrameWnd::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent) {
  if (m_hWnd) {
    AfxTraceError(AFX_HERE, L"LoadFrame: the frame has a window already");
    return FALSE;
  }
  m_nIDHelp = resourceId;
  const HINSTANCE module = AfxGetResourceHandle();
  const LPCWSTR name = MAKEINTRESOURCEW(resourceId);
  bool titleFound = false;
  CString title = loadTitle(module, resourceId, &titleFound);
  // Without a title string, a title set earlier through SetTitle stays.
  if (titleFound) m_strTitle = title;
  m_hAccelTable = LoadAcceleratorsW(module, name);
  // Each is optional: FindResource first, so that a missing one is not an error.
  HMENU menu = FindResourceW(module, name, RT_MENU) ? LoadMenuW(module, name) : nullptr;
  // Handed to PreCreateWindow through the member, since that call has no parameter for it, and
  // cleared again once creation is over.
  classIcon_ = FindResourceW(module, name, RT_GROUP_ICON) ? LoadIconW(module, name) : nullptr;

  const BOOL made = CreateEx(0, nullptr, m_strTitle, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             parent ? parent->GetSafeHwnd() : nullptr, menu);
  classIcon_ = nullptr;
  if (!made) {
    // A menu belongs to a window only once that window exists, so after a failure it has to be
    // destroyed here.
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  // A view chosen while the window was being made or updated is kept.
  if (!m_pViewActive) SetActiveView(paneView(), FALSE);
  OnUpdateFrameTitle(TRUE);
  return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass) {
    const CString name = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1), classIcon_);
    if (name.IsEmpty()) return FALSE;
    // Kept in a member because cs.lpszClass points into the string and is still read after this
    // function returns.
    frameClass_ = name;
    cs.lpszClass = frameClass_;
  }
  return CWnd::PreCreateWindow(cs);
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || inRecalcLayout_) return;
  inRecalcLayout_ = true;
  // Cleared before the work: this layout satisfies the pending request, while one made during it
  // stays for the next idle time.
  idleFlags_ &= ~(idleLayout | idleNotify);
  // A bar that throws must not leave the frame unable to lay out again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inRecalcLayout_};
  RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
}

void CFrameWnd::DelayRecalcLayout(BOOL notify) {
  idleFlags_ |= idleLayout | (notify ? static_cast<UINT>(idleNotify) : 0u);
}

void CFrameWnd::RepositionBars(UINT idFirst, UINT idLast, UINT idLeftOver, UINT flags, LPRECT rectParam,
                               LPCRECT rectClient, BOOL stretch) {
  if (!m_hWnd) return;
  // All zero at first, so the bars' total starts at nothing and hDWP stays null for a query.
  AFX_SIZEPARENTPARAMS layout = {};
  layout.bStretch = stretch;
  if (rectClient) {
    layout.rect = *rectClient;
  } else {
    GetClientRect(&layout.rect);
  }
  if (flags != reposQuery) {
    layout.hDWP = BeginDeferWindowPos(8);
    if (!layout.hDWP) AfxTraceLastError(AFX_HERE, GetLastError(), L"BeginDeferWindowPos");
  }
  HWND leftOver = nullptr;
  for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetNextWindow(child, GW_HWNDNEXT)) {
    const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
    // Tested before the range, so the pane is never asked as a bar even when its id lies within
    // idFirst to idLast, as it does in RecalcLayout.
    if (id == idLeftOver && idLeftOver != 0) {
      leftOver = child;
    } else if (id >= idFirst && id <= idLast && FromHandlePermanent(child)) {
      ::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
  }

  if (flags == reposQuery) {
    if (rectParam) {
      if (stretch) {
        *rectParam = layout.rect;
      } else {
        rectParam->left = rectParam->top = 0;
        rectParam->right = layout.sizeTotal.cx;
        rectParam->bottom = layout.sizeTotal.cy;
      }
    }
    return;
  }

  CRect rest(layout.rect);
  if (flags == reposExtra && rectParam) {
    rest.left += rectParam->left;
    rest.top += rectParam->top;
    rest.right -= rectParam->right;
    rest.bottom -= rectParam->bottom;
  }
  // Bars and borders can need more than a small window has. With left at 60 and right at 40, right
  // becomes 60 and the pane gets width 0 instead of a reversed rectangle.
  if (rest.right < rest.left) rest.right = rest.left;
  if (rest.bottom < rest.top) rest.bottom = rest.top;
  if (leftOver) {
    if (CWnd* pane = FromHandlePermanent(leftOver)) {
      // rest is the wanted client area, while positioning needs the outer rectangle, so the pane's
      // borders are added first. A pane without an object gets the same from its style bits.
      pane->CalcWindowRect(rest);
    } else {
      AdjustWindowRectEx(rest, static_cast<DWORD>(GetWindowLongPtrW(leftOver, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(leftOver, GWL_EXSTYLE)));
    }
    AfxRepositionWindow(&layout, leftOver, rest);
  }
  // The collected moves take effect together here, which spares the intermediate redraws.
  if (layout.hDWP && !EndDeferWindowPos(layout.hDWP)) {
    AfxTraceLastError(AFX_HERE, GetLastError(), L"EndDeferWindowPos");
  }
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  if (!bar || !bar->GetSafeHwnd()) return;
  // Showing a bar must not take the activation away from the window in use.
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (delay) {
    DelayRecalcLayout();
  } else {
    RecalcLayout();
  }
}

CString CFrameWnd::DocumentNameOf(LPCWSTR path) {
  const CString full(path);
  int start = full.GetLength();
  while (start > 0 && !isSeparator(full[start - 1])) --start;
  // "C:\docs\a.b.txt" leaves "a.b.txt" and ends as "a.b"; a path ending in a separator leaves
  // nothing.
  CString name = full.Mid(start);
  // A leading dot names the file (".profile"); it is not an extension.
  const int dot = name.ReverseFind(L'.');
  if (dot > 0) name = name.Left(dot);
  return name;
}

void CFrameWnd::SetDocumentPath(LPCWSTR path) {
  documentName_ = DocumentNameOf(path);
  // Before there is a window the name is only stored, and LoadFrame's title update shows it.
  if (m_hWnd) OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE)) return;
  UpdateFrameTitleForDocument(addToTitle && !documentName_.IsEmpty() ? documentName_.GetString() : nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCWSTR documentName) {
  CString text = m_strTitle;
  if (documentName && *documentName) {
    // With no title of its own the frame shows the bare name, without a stray dash.
    if (m_strTitle.IsEmpty()) {
      text = documentName;
    } else if (GetStyle() & FWS_PREFIXTITLE) {
      text = CString(documentName) + L" - " + m_strTitle;
    } else {
      text = m_strTitle + L" - " + documentName;
    }
  }
  // Setting the same text again would redraw the caption for nothing.
  if (GetWindowText() != text) SetWindowText(text);
}

void CFrameWnd::DelayUpdateFrameTitle() { idleFlags_ |= idleTitle; }

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* const previous = m_pViewActive;
  if (view == previous) return;
  // Set before the views are told, so GetActiveView already gives the new view inside their
  // handlers. The old view hears first, then the new one.
  m_pViewActive = view;
  if (!notify) return;
  if (previous) previous->OnActivateView(FALSE, view, previous);
  if (view) view->OnActivateView(TRUE, view, previous);
}

void CFrameWnd::InitialUpdateFrame(BOOL makeVisible) {
  if (!m_hWnd) return;
  if (!m_pViewActive) SetActiveView(paneView(), FALSE);
  OnUpdateFrameTitle(TRUE);
  if (!makeVisible) return;
  ActivateFrame();
  if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, m_pViewActive);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  if (!m_hWnd) return;
  if (cmdShow == -1) {
    // A minimized window still counts as visible, so it passes this test and is restored by the
    // next branch.
    if (!IsWindowVisible()) {
      cmdShow = SW_SHOWNORMAL;
    } else if (IsIconic(m_hWnd)) {
      cmdShow = SW_RESTORE;
    } else {
      cmdShow = SW_SHOW;
    }
  }
  ShowWindow(cmdShow);
  BringWindowToTop(m_hWnd);
}

CView* CFrameWnd::paneView() const {
  CWnd* pane = FromHandlePermanent(GetDlgItem(static_cast<int>(AFX_IDW_PANE_FIRST)));
  // The check makes the cast valid; a pane of another kind leaves the frame without an active
  // view.
  return pane && pane->IsKindOf(RUNTIME_CLASS(CView)) ? static_cast<CView*>(pane) : nullptr;
}

CFrameWnd* CFrameWnd::FromDescendant(HWND hwnd) {
  if (!hwnd) return nullptr;
  // GetParent also gives the owner of a popup: a floating panel belongs to its frame too.
  for (HWND up = ::GetParent(hwnd); up; up = ::GetParent(up)) {
    // Ancestors without an object, or with one of another class, are passed over and the climb
    // goes on.
    CWnd* wnd = FromHandlePermanent(up);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(wnd);
  }
  return nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
  // TRUE tells the loop that the key has become a command and must not be dispatched as well.
  if (m_hAccelTable && m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
      TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg)) {
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // The first target that answers TRUE ends the search, so a view can take over a command that the
  // frame also handles.
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // A minimized frame has no useful client area, and a layout would only squeeze the bars and pane
  // to nothing.
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(HWND previous) {
  if (m_pViewActive && m_pViewActive->GetSafeHwnd()) {
    // The frame does not keep the keyboard for itself: activating it puts typing into the view.
    m_pViewActive->SetFocus();
  } else {
    CWnd::OnSetFocus(previous);
  }
}

void CFrameWnd::OnDestroy() {
  // Child windows are destroyed after their parent gets this message, so the pointer is dropped
  // before the view goes and no later command reaches it.
  m_pViewActive = nullptr;
  CWnd::OnDestroy();
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  if (idleFlags_ & idleTitle) {
    // Cleared first, so a request made during the update waits for the next idle time instead of
    // being lost.
    idleFlags_ &= ~idleTitle;
    OnUpdateFrameTitle(TRUE);
  }
  // RecalcLayout clears the layout flags itself, and the notify flag is read before the call.
  if (idleFlags_ & idleLayout) RecalcLayout((idleFlags_ & idleNotify) != 0);
  return 0;
}
