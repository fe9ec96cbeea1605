/*
 * Fills a topmost popup with equal side-by-side panes and a menu bar, and swaps the panes for new
 * ones on request. create takes the scale from the screen size and the pane count from the scale;
 * resplit reuses both scale and m_rect. Menu codes and the Exit key meet in handleAction. When the
 * window ends, OnDestroy frees panes and menu bar before PostNcDestroy deletes the group.
 */
#include "main/view/CSplitViewGroup.h"

#include <algorithm>

#include "classlib/CProfile.h"
#include "main/view/CMainControlBar.h"
#include "main/view/ViewHotkeys.h"
#include "platform/Log.h"

namespace main {
namespace view {

CSplitViewGroup::~CSplitViewGroup() {
  destroyPanes(m_panes);
  delete m_menuBar;
  m_menuBar = nullptr;
}

// Larger screens get smaller scales, and so more panes: 1920 x 1080 gives 0.078125 (two panes),
// 3840 x 2160 gives 0.0390625 (four).
float CSplitViewGroup::splitScale(int32_t width, int32_t height) {
  const RECT rect = {0, 0, width, height};
  return static_cast<float>(CMainControlBar::barScale(rect) * 0.05 * 160.0 / 96.0);
}

int32_t CSplitViewGroup::paneCountFor(float scale) {
  if (scale < 0.04f) return 4;
  if (scale > 0.05f) return 2;
  return 3;
}

// Both thresholds lie 0.01 above those of paneCountFor, so the limit is never below the starting
// count: 2560 x 1440 has scale 0.0586, starts with two panes and may have three.
int32_t CSplitViewGroup::resplitLimit(float scale) {
  if (scale < 0.05f) return 4;
  if (scale > 0.06f) return 2;
  return 3;
}

BOOL CSplitViewGroup::create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
                             int32_t dpiY) {
  (void)dpiX, (void)dpiY;
  if (type == kAnnotation || type == kCrop || type == kFullScreenNote) return FALSE;
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, L"", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0)) {
    return FALSE;
  }
  m_rect = {left, top, right, bottom};
  const int32_t w = right - left, h = bottom - top;
  m_barScale = splitScale(w, h);
  if (type == kSplit) {
    resetToolListCount();
    const int32_t n = paneCountFor(m_barScale);
    m_panes = makePanes(n, w, h);
    if (m_panes.empty()) {
      // A split without its panes would cover the screen and take no input: it goes again.
      quillora::logError(QX_HERE, "QX", "CSplitViewGroup - %d panes could not be made", n);
      // DestroyWindow runs PostNcDestroy before it returns. Without the flag that would delete
      // this object, and both the next line and the caller's own delete would touch freed memory.
      failedCreate_ = true;
      DestroyWindow();
      failedCreate_ = false;
      return FALSE;
    }
    m_menuBar = new CMenuBar(this, m_barScale, n);
    if (!m_menuBar->create(this)) {
      quillora::logError(QX_HERE, "QX", "CSplitViewGroup - no menu bar window");
      delete m_menuBar;
      m_menuBar = nullptr;
    }
  }
  // Split mode's keys before the group shows and comes to the front (see CMainViewGroup).
  installHotkeys();
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  // The window was made 1 x 1. Giving it the screen's rectangle here brings WM_SIZE, and OnSize
  // then sets the menu bar's bounds.
  SetWindowPos(HWND_TOPMOST, left, top, w, h, SWP_SHOWWINDOW);
  return TRUE;
}

std::vector<CSplitInstantEdit*> CSplitViewGroup::makePanes(int32_t n, int32_t w, int32_t h) {
  std::vector<CSplitInstantEdit*> made;
  const int32_t pw = n > 0 ? w / n : 0;
  for (int32_t i = 0; i < n; ++i) {
    CSplitInstantEdit* pane = newPane();
    const int32_t x = i * pw;
    if (!pane->create(this, this, m_barScale, x, 0, x + pw, h, this)) {
      delete pane;
      break;
    }
    made.push_back(pane);
  }
  // All or nothing: the pane that failed is already deleted, and the earlier ones go here.
  if (static_cast<int32_t>(made.size()) < n) destroyPanes(made);
  return made;
}

void CSplitViewGroup::destroyPanes(std::vector<CSplitInstantEdit*>& panes) {
  for (CSplitInstantEdit* pane : panes) {
    // The window goes first, so that its last messages still reach a live pane. The delete after
    // it requires that a pane does not delete itself when its window ends.
    if (pane->GetSafeHwnd()) pane->DestroyWindow();
    delete pane;
  }
  panes.clear();
}

BOOL CSplitViewGroup::resplit(int32_t n) {
  n = std::min(n, resplitLimit(m_barScale));
  std::vector<CSplitInstantEdit*> made = makePanes(n, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
  if (made.empty()) {
    // The old panes stay: a split screen without panes would take no input.
    quillora::logError(QX_HERE, "QX", "CSplitViewGroup - re-split into %d panes failed", n);
    return FALSE;
  }
  // From here made holds the old panes, so messages arriving while their windows go find only live
  // panes in m_panes.
  std::swap(m_panes, made);
  destroyPanes(made);
  RECT client;
  GetClientRect(&client);
  // The group's own size has not changed, so no WM_SIZE would come to do this layout.
  OnSize(client.right, client.bottom);
  return TRUE;
}

int32_t CSplitViewGroup::handleAction(int32_t code) {
  switch (code) {
    case 1:
      // Posted, not destroyed at once: the call may come from the menu bar, which the group's end
      // deletes, so its handler must return first.
      PostMessage(WM_CLOSE, 0, 0);
      return 1;
    case 301:
    case 302:
    case 303: {
      const int32_t n = code - 299;
      if (n != static_cast<int32_t>(m_panes.size())) resplit(n);
      return 1;
    }
    default:
      return 0;
  }
}

void CSplitViewGroup::installHotkeys() { installViewHotkeys(splitHotkeys(AfxGetProfile()), AfxGetProfile(), "QX"); }

BOOL CSplitViewGroup::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A query for a handler (handlerInfo set) must not carry the command out.
  if (code == CN_COMMAND && !handlerInfo && id == hotkey::kExit) {
    handleAction(1);
    return TRUE;
  }
  return CViewGroup::OnCmdMsg(id, code, extra, handlerInfo);
}

void CSplitViewGroup::OnSize(int cx, int cy) {
  const int32_t n = static_cast<int32_t>(m_panes.size());
  if (n > 0) {
    const int32_t pw = cx / n;
    for (int32_t i = 0; i < n; ++i) {
      if (m_panes[i]->GetSafeHwnd()) m_panes[i]->MoveWindow(i * pw, 0, pw, cy, TRUE);
    }
  }
  if (m_menuBar && m_menuBar->GetSafeHwnd()) {
    RECT window;
    GetWindowRect(&window);
    m_menuBar->setBounds(window.left, window.top, cx, cy);
  }
}

void CSplitViewGroup::OnMove() {
  for (CSplitInstantEdit* pane : m_panes) {
    // Child windows get no WM_MOVE when their parent moves, so the group passes each pane's new
    // screen position to its bar.
    CSplitInstantControlBar* bar = pane->GetSafeHwnd() ? pane->controlBar() : nullptr;
    if (!bar || !bar->GetSafeHwnd()) continue;
    RECT window;
    pane->GetWindowRect(&window);
    bar->setBounds(window.left, window.top, window.right - window.left, window.bottom - window.top);
  }
}

void CSplitViewGroup::OnDestroy() {
  if (m_menuBar) {
    if (m_menuBar->GetSafeHwnd()) m_menuBar->DestroyWindow();
    delete m_menuBar;
    m_menuBar = nullptr;
  }
  destroyPanes(m_panes);
}

void CSplitViewGroup::PostNcDestroy() {
  if (failedCreate_) return;
  CViewGroup::PostNcDestroy();
}

}  // namespace view
}  // namespace main
