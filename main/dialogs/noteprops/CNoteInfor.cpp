/*
 * Builds the tabbed note properties window, shows one of its two pages at a time and makes the
 * window as tall as the page shown. Creation sets up the tabs and both pages in OnCreate, scales
 * and centres the window, then selects the first tab. Sizing the window lays out the tabs again,
 * which places the pages and rebuilds their shared font. The fit to a page comes after that,
 * because the font decides the page heights. A tab choice, a DPI change and a height change
 * reported by the background page all end in the same fit.
 */
#include "main/dialogs/noteprops/CNoteInfor.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <commctrl.h>
#include <gdiplus.h>

#include "classlib/wnd/CDC.h"
#include "classlib/wnd/CWinApp.h"
#include "main/dialogs/noteprops/NoteInfoIds.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "main/dialogs/settings/TabStrip.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace noteinfor {

using platform_windows::CWindowOnControlBar;

IMPLEMENT_DYNAMIC(CNoteInfor, CWindowOnControlBar)

BEGIN_MESSAGE_MAP(CNoteInfor, CWindowOnControlBar)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr UINT kIconPng = 1106;

}  // namespace

CNoteInfor::CNoteInfor(quillora::gui::WindowOnBarSlot* bar, NotePropertiesOwner* owner, CProfile* profile)
    : CWindowOnControlBar(bar), owner_(owner), profile_(profile), general_(owner, profile), background_(owner) {
  // The background page can change height while hidden, so the window follows it only when its tab
  // (index 1) is selected.
  background_.setHeightChanged([this] {
    if (tabs_.GetSafeHwnd() && tabs_.GetCurSel() == 1) fitToPage(background_.height());
  });
}

CNoteInfor::~CNoteInfor() = default;

BOOL CNoteInfor::create(CWnd* owner) {
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW));
  // If OnCreate returns -1, the window is destroyed inside CreateEx and PostNcDestroy runs there.
  // The flag keeps the object alive through that, so the caller can still delete it.
  creating_ = true;
  const BOOL made = CreateEx(0, windowClass.GetString(), L"", WS_POPUPWINDOW | WS_DLGFRAME, 0, 0, kWidth, kHeight,
                             owner ? owner->GetSafeHwnd() : nullptr, nullptr);
  creating_ = false;
  if (!made || !m_hWnd) {
    quillora::logInfo(QX_HERE, "NI", "Creating fail");
    return FALSE;
  }
  // The window is made at unscaled size because its DPI is read only in OnCreate. At 144 dpi this
  // makes it 555 x 600.
  MoveWindow(0, 0, kWidth * static_cast<int>(dpiX()) / 96, kHeight * static_cast<int>(dpiY()) / 96, FALSE);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner ? owner->GetSafeHwnd() : nullptr, MONITOR_DEFAULTTONEAREST), &monitor);
  centerOn(&monitor.rcWork, TRUE);
  layoutTabs();
  RECT window = {};
  GetWindowRect(&window);
  // Shrinks the height only after centring, so the top edge stays where the full-height window had
  // it. showTab(0) then grows the window down to the page.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, 100 * static_cast<int>(dpiY()) / 96,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  paintFrame();
  SetForegroundWindow();
  showTab(0);
  return TRUE;
}

int CNoteInfor::OnCreate(LPCREATESTRUCTW cs) {
  if (QuilloraFrame<CWnd>::OnCreate(cs) == -1) return -1;
  updateDpi();
  setIcon(platform_windows::loadPngBitmap(kIconPng, AfxGetResourceHandle()).release());
  if (!tabs_.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, RECT{0, 0, 0, 0}, this, IDC_NOTE_TABS)) return -1;
  tabs_.InsertItem(0, L"Note");
  // A page that cannot be made is only logged and creation goes on, while a missing tab control
  // ends it. The labels given here are replaced by applyTexts.
  if (!general_.createPage(&tabs_)) quillora::logError(QX_HERE, "NI", "note page not made");
  tabs_.InsertItem(1, L"Note Background");
  if (!background_.createPage(&tabs_)) quillora::logError(QX_HERE, "NI", "background page not made");
  applyTexts();
  return 0;
}

void CNoteInfor::applyTexts() {
  SetWindowText(platform_windows::GetText(L"QuilloraSetting", L"Note Properties").GetString());
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  setting::setLayoutRtl(*this, rightToLeft_);
  setting::setTabText(tabs_, 0, platform_windows::GetText(L"QuilloraSetting", L"Note"));
  setting::setTabText(tabs_, 1, platform_windows::GetText(L"NoteBackground", L"Background"));
  setting::setLayoutRtl(tabs_, rightToLeft_);
  tabs_.Invalidate();
}

void CNoteInfor::OnSize(UINT, int, int) { layoutTabs(); }

void CNoteInfor::layoutTabs() {
  // WM_SIZE can arrive before OnCreate has made the tabs.
  if (!tabs_.GetSafeHwnd()) return;
  const RECT content = contentRect();
  const RECT display = setting::placeTabs(tabs_, content);
  // The pages are children of the tab control, so display is in its coordinates. Adding
  // content.top gives the page top in this window's client area, for example 30 + 28 = 58.
  pageTop_ = content.top + display.top;
  if (general_.GetSafeHwnd()) {
    general_.MoveWindow(display.left, display.top, display.right - display.left, general_.height());
  }
  if (background_.GetSafeHwnd()) {
    background_.MoveWindow(display.left, display.top, display.right - display.left, background_.height());
  }
  buildPageFont();
}

void CNoteInfor::buildPageFont() {
  if (!general_.GetSafeHwnd()) return;
  LOGFONTW font = {};
  HFONT current = general_.GetFont();
  if (!current || !GetObjectW(current, sizeof font, &font)) return;
  // 14 pixels at 96 dpi, so 21 at 144; a DPI of zero counts as 96.
  font.lfHeight = 14 * static_cast<LONG>(dpiY() ? dpiY() : 96) / 96;
  CFont rebuilt;
  if (!rebuilt.CreateFontIndirect(&font)) return;
  // The old font stays alive until every window has the new one.
  CFont old;
  old.Attach(pageFont_.Detach());
  pageFont_.Attach(rebuilt.Detach());
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(pageFont_)), TRUE);
  SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(pageFont_)), TRUE);
  // The pages' heights come from the new font.
  const int32_t width = general_.GetSafeHwnd() ? [this] {
    RECT r = {};
    general_.GetWindowRect(&r);
    return static_cast<int32_t>(r.right - r.left);
  }() : 0;
  general_.SetWindowPos(nullptr, 0, 0, width, general_.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  background_.SetWindowPos(nullptr, 0, 0, width, background_.height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CNoteInfor::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_NOTE_TABS && header->code == TCN_SELCHANGE) {
    onTabSelChange();
    if (result) *result = 0;
    return TRUE;
  }
  return CWindowOnControlBar::OnNotify(wParam, lParam, result);
}

void CNoteInfor::showTab(int32_t tab) {
  if (!tabs_.GetSafeHwnd()) return;
  // SetCurSel sends no TCN_SELCHANGE, so the page switch has to be called directly.
  if (tabs_.GetCurSel() != tab) tabs_.SetCurSel(tab);
  onTabSelChange();
}

void CNoteInfor::onTabSelChange() {
  if (tabs_.GetCurSel() == 1) {
    general_.ShowWindow(SW_HIDE);
    background_.applyTexts();
    // The reload can change the number of grid rows, so the page height is read after it.
    background_.grid().reload();
    background_.ShowWindow(SW_SHOW);
    fitToPage(background_.height());
  } else {
    general_.refresh();
    general_.ShowWindow(SW_SHOW);
    background_.ShowWindow(SW_HIDE);
    fitToPage(general_.height());
  }
}

void CNoteInfor::fitToPage(int32_t pageHeight) {
  RECT tabRect = {};
  tabs_.GetWindowRect(&tabRect);
  ScreenToClient(&tabRect);
  RECT display = tabRect;
  tabs_.AdjustRect(FALSE, &display);
  RECT window = {};
  GetWindowRect(&window);
  // Frame, caption and tab strip keep their size, so only the difference is added. A page of 180
  // in a display area of 40 adds 140; a shorter page gives a negative value and shrinks the
  // window.
  const int32_t grow = pageHeight - (display.bottom - display.top);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + grow,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CNoteInfor::onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) {
  CWindowOnControlBar::onDpiChanged(newDpiX, newDpiY, oldDpiX, oldDpiY);
  if (!tabs_.GetSafeHwnd()) return;
  // The new font can change the page heights; onTabSelChange below then fits the window to them.
  if (newDpiX != oldDpiX || newDpiY != oldDpiY) buildPageFont();
  paintFrame();
  Invalidate();
  onTabSelChange();
}

BOOL CNoteInfor::OnEraseBkgnd(CDC* dc) {
  RECT client = {};
  GetClientRect(&client);
  // Only the area from the page top down is filled here; the strip above it is left untouched.
  // Returning TRUE tells Windows that no further erasing is needed.
  client.top = pageTop_;
  if (client.bottom > client.top) FillRect(dc->GetSafeHdc(), &client, GetSysColorBrush(COLOR_MENU));
  return TRUE;
}

void CNoteInfor::paintClient(CDC*, RECT) {}

void CNoteInfor::PostNcDestroy() {
  if (creating_) return;  // create fails, and its caller deletes the object
  CWindowOnControlBar::PostNcDestroy();
}

}  // namespace noteinfor
}  // namespace main
