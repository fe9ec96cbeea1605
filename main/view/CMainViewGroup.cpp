#include "main/view/CMainViewGroup.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace main {
namespace view {

namespace {
constexpr WORD kGroupIcon = 1001;
}

CMainViewGroup::CMainViewGroup(quillora::dataspace::UserInfo* user) : user_(user) {}

CMainViewGroup::~CMainViewGroup() {
  delete m_instantEdit;
  m_instantEdit = nullptr;
}

float CMainViewGroup::barScale(int32_t width, int32_t height) {
  const int32_t shorter = std::min(width, height);
  return shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
}

float CMainViewGroup::groupScale(int32_t width, int32_t height, int32_t dpiY) {
  return static_cast<float>(barScale(width, height) * 0.05 * static_cast<uint32_t>(dpiY) / 96.0);
}

BOOL CMainViewGroup::create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
                            int32_t dpiY) {
  (void)dpiX;
  if (type != kAnnotation && type != kCrop) {
    quillora::logError(QX_HERE, "QX", "CMainViewGroup::create - type %d not built", type);
    return FALSE;
  }
  const int width = right - left, height = bottom - top;
  // The snapshot first: the group must not be in it.
  platform_windows::CVkBitmap snapshot;
  if (width <= 0 || height <= 0 || !snapshot.create(32, width, height)) return FALSE;
  HDC screen = GetWindowDC(nullptr);
  BitBlt(snapshot.dc(), 0, 0, width, height, screen, left, top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();

  const RECT area = {left, top, right, bottom};
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, L"Quillora3", WS_POPUP, area, nullptr, 0)) return FALSE;
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kGroupIcon))) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  m_barScale = groupScale(width, height, dpiY);

  m_instantEdit = newInstantEdit();
  if (!m_instantEdit->create(snapshot, this, &m_instantEditListener, user_, type == kCrop, m_barScale)) {
    // A group without its view would cover the screen and take no input: it goes again.
    failedCreate_ = true;
    DestroyWindow();
    failedCreate_ = false;
    return FALSE;
  }
  snapshot.release();
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  return TRUE;
}

LRESULT CMainViewGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      OnDestroy();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return result;
    }
    case WM_ACTIVATE:
      // Wine stacks the activated group above its own topmost bar some time after the
      // activation, without telling it; Windows keeps owned windows above their owner.
      if (LOWORD(wParam) != WA_INACTIVE && m_instantEdit) {
        raiseTicks_ = kRaiseBarTicks;
        SetTimer(kRaiseBarTimer, kRaiseBarPeriodMs);
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
      // Commands routed here by the main window go on to the view.
      if (m_instantEdit && m_instantEdit->GetSafeHwnd() && HIWORD(wParam) == 0) {
        return m_instantEdit->SendMessage(WM_COMMAND, wParam, lParam);
      }
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_TIMER:
      if (wParam != kRaiseBarTimer) return CWnd::WindowProc(message, wParam, lParam);
      if (m_instantEdit) m_instantEdit->raiseBar();
      if (--raiseTicks_ <= 0) KillTimer(kRaiseBarTimer);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CMainViewGroup::OnDestroy() {
  if (m_instantEdit) {
    if (m_instantEdit->GetSafeHwnd()) m_instantEdit->DestroyWindow();
    delete m_instantEdit;
    m_instantEdit = nullptr;
  }
}

void CMainViewGroup::OnSize(int cx, int cy) {
  if (m_instantEdit && m_instantEdit->GetSafeHwnd()) m_instantEdit->MoveWindow(0, 0, cx, cy, TRUE);
}

void CMainViewGroup::PostNcDestroy() {
  if (failedCreate_) return;
  CViewGroup::PostNcDestroy();
}

int32_t CMainViewGroup::handleAction(int32_t code) {
  switch (code) {
    case 1:
      PostMessage(WM_CLOSE, 0, 0);
      return 1;
    default:
      return 0;
  }
}

void CMainViewGroup::updateViewStyle() {
  if (!m_instantEdit || !m_instantEdit->GetSafeHwnd()) return;
  m_instantEdit->Invalidate(TRUE);
  if (CInstantModeControlBar* bar = m_instantEdit->controlBar()) bar->updateViewStyle();
}

void CMainViewGroup::remoteAction(int32_t code) {
  (void)code;
  // Whatever the code, a remote request ends the annotation as its Exit command does.
  if (m_instantEdit && m_instantEdit->GetSafeHwnd()) m_instantEdit->PostMessage(WM_COMMAND, CInstantEdit::kExitCommand, 0);
}

}  // namespace view
}  // namespace main
