/*
 * Builds a popup window with a one-tab strip and keeps its height equal to what the tab's page
 * needs. create makes the window at its unscaled size, and OnCreate, running inside that call,
 * adds the strip and the page; create then scales, centres, shows and fits it. Later resizes go
 * through layoutTab, which places strip and page and sets the font. A tab change or a new DPI goes
 * through OnSelChange, which refreshes the page and has fitToTabPage resize the window, and that
 * resize leads back into layoutTab.
 */
#include "remote/settings/CRemoteSettings.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <commctrl.h>
#include <gdiplus.h>

#include "classlib/wnd/CDC.h"
#include "classlib/wnd/CWinApp.h"
#include "main/dialogs/settings/TabStrip.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace remote {
namespace settings {

using platform_windows::CWindowOnControlBar;

IMPLEMENT_DYNAMIC(CRemoteSettings, CWindowOnControlBar)

BEGIN_MESSAGE_MAP(CRemoteSettings, CWindowOnControlBar)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr UINT kBackgroundPng = 1151;

}  // namespace

CRemoteSettings::CRemoteSettings(quillora::gui::WindowOnBarSlot* bar, CProfile* profile,
                                 main::setting::AddressList addresses)
    : CWindowOnControlBar(bar), page_(nullptr, profile, std::move(addresses), false) {
  setIcon(platform_windows::loadPngBitmap(kBackgroundPng, AfxGetResourceHandle()).release());
}

CRemoteSettings::~CRemoteSettings() = default;

BOOL CRemoteSettings::create(CWnd* parent) {
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
  const HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  // A failed OnCreate destroys the window inside CreateEx, which brings PostNcDestroy. The flag
  // keeps the object alive through that, because the caller still holds the pointer.
  creating_ = true;
  const BOOL made = CreateEx(0, windowClass.GetString(), L"", WS_POPUPWINDOW | WS_DLGFRAME, 0, 0, kWidth, kHeight,
                             owner, nullptr);
  creating_ = false;
  if (!made || !m_hWnd) {
    quillora::logInfo(QX_HERE, "NI", "Creating fail");
    return FALSE;
  }
  // The DPI is read in OnCreate, so scaling has to follow creation: at 144 dpi 370 x 400 becomes
  // 555 x 600.
  MoveWindow(0, 0, kWidth * static_cast<int>(dpiX()) / 96, kHeight * static_cast<int>(dpiY()) / 96, FALSE);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
  // Centred at full height; the later resizes keep the top where this puts it.
  centerOn(&monitor.rcWork, TRUE);
  // At 96 dpi the move above leaves the size as it was and brings no WM_SIZE, so the layout is
  // asked for directly.
  layoutTab();
  // A short window first; the page's fit below gives the height it keeps.
  RECT window = {};
  GetWindowRect(&window);
  // Without SWP_NOZORDER the null handle means HWND_TOP, so this call also raises the window.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, 100 * static_cast<int>(dpiY()) / 96,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOMOVE);
  SetForegroundWindow();
  // Inserting the first tab sends no TCN_SELCHANGE, so its page is shown and fitted by a direct
  // call.
  OnSelChange();
  return TRUE;
}

int CRemoteSettings::OnCreate(LPCREATESTRUCTW cs) {
  if (QuilloraFrame<CWnd>::OnCreate(cs) == -1) return -1;
  updateDpi();
  if (!tabs_.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, RECT{0, 0, 0, 0}, this, kTabsId)) return -1;
  tabs_.InsertItem(0, L"Remote");
  // A missing page is only logged: the window still opens, and layoutTab and OnSelChange return
  // early on the page's null handle.
  if (!page_.createPage(&tabs_)) quillora::logError(QX_HERE, "NI", "remote page not made");
  setTexts();
  return 0;
}

void CRemoteSettings::setTexts() {
  SetWindowText(platform_windows::GetText(L"RemoteSetting", L"WindowCaption").GetString());
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  main::setting::setLayoutRtl(*this, rightToLeft_);
  main::setting::setTabText(tabs_, 0, platform_windows::GetText(L"RemoteSetting", L"Properties"));
  main::setting::setLayoutRtl(tabs_, rightToLeft_);
  tabs_.Invalidate();
}

void CRemoteSettings::OnSize(UINT, int, int) { layoutTab(); }

void CRemoteSettings::layoutTab() {
  if (!tabs_.GetSafeHwnd()) return;
  const RECT content = contentRect();
  const RECT display = main::setting::placeTabs(tabs_, content);
  // display is relative to the strip, which is the page's parent; OnEraseBkgnd needs the same edge
  // in the window's client coordinates.
  pageTop_ = content.top + display.top;
  if (!page_.GetSafeHwnd()) return;
  page_.MoveWindow(display.left, display.top, display.right - display.left, page_.height());
  replaceFont(page_.GetFont(), dpiY(), true);
  // The page laid its rows out again in the new font: its height follows.
  page_.SetWindowPos(nullptr, 0, 0, display.right - display.left, page_.height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height is 14 * dpi / 96, so 21 at 144 dpi, and a dpi of 0 counts as 96. If the font cannot
// be read or made, the windows keep the one they have.
void CRemoteSettings::replaceFont(HFONT from, unsigned dpi, bool wholeWindow) {
  LOGFONTW font = {};
  if (!from || !GetObjectW(from, sizeof font, &font)) return;
  font.lfHeight = 14 * static_cast<LONG>(dpi ? dpi : 96) / 96;
  CFont made;
  if (!made.CreateFontIndirect(&font)) return;
  // The old font lives until every window has the new one.
  CFont old;
  old.Attach(font_.Detach());
  font_.Attach(made.Detach());
  const WPARAM handle = reinterpret_cast<WPARAM>(static_cast<HFONT>(font_));
  CWnd& top = wholeWindow ? static_cast<CWnd&>(*this) : static_cast<CWnd&>(tabs_);
  top.SendMessage(WM_SETFONT, handle, TRUE);
  top.SendMessageToDescendants(WM_SETFONT, handle, TRUE);
}

BOOL CRemoteSettings::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kTabsId && header->code == TCN_SELCHANGE) {
    OnSelChange();
    if (result) *result = 0;
    return TRUE;
  }
  return CWindowOnControlBar::OnNotify(wParam, lParam, result);
}

void CRemoteSettings::OnSelChange() {
  if (!page_.GetSafeHwnd()) return;
  page_.refresh();
  page_.ShowWindow(SW_SHOW);
  fitToTabPage(page_.height());
}

// Example: strip top 130, display top 24, page 300 and 6 pixels of frame below the strip give a
// bottom of 460; with the window's top at 100 its height becomes 360.
void CRemoteSettings::fitToTabPage(int32_t h) {
  if (!tabs_.GetSafeHwnd()) return;
  RECT tabRect = {};
  tabs_.GetWindowRect(&tabRect);
  RECT display = {0, 0, tabRect.right - tabRect.left, tabRect.bottom - tabRect.top};
  tabs_.AdjustRect(FALSE, &display);
  RECT window = {};
  GetWindowRect(&window);
  const int32_t bottom = tabRect.top + display.top + h + (window.bottom - tabRect.bottom);
  // The WM_SIZE this brings cannot loop, since layoutTab moves only the strip and the page.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CRemoteSettings::onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) {
  CWindowOnControlBar::onDpiChanged(newDpiX, newDpiY, oldDpiX, oldDpiY);
  // Called from OnCreate too, before the tab control exists.
  if (!tabs_.GetSafeHwnd() || !tabs_.GetFont()) return;
  if (newDpiX == oldDpiX && newDpiY == oldDpiY) return;
  // The page is a child of the strip, so it gets the new font too.
  replaceFont(tabs_.GetFont(), newDpiY, false);
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
  OnSelChange();
}

BOOL CRemoteSettings::OnEraseBkgnd(CDC* dc) {
  RECT client = {};
  GetClientRect(&client);
  // The strip's area above pageTop_ is left unfilled.
  client.top = pageTop_;
  if (client.bottom > client.top) FillRect(dc->GetSafeHdc(), &client, GetSysColorBrush(COLOR_MENU));
  return TRUE;
}

void CRemoteSettings::PostNcDestroy() {
  if (creating_) return;  // create fails, and its caller deletes the object
  CWindowOnControlBar::PostNcDestroy();
}

}  // namespace settings
}  // namespace remote
