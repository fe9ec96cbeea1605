/*
 * Builds the settings window and keeps its height matched to the page on show. create makes the
 * frame, and OnCreate, running inside that call, adds the tab control and one page per kind. From
 * then on clicks, selectPage, language changes and DPI changes all end in onTabChange, which hides
 * the other pages, resizes the window and shows the chosen one. Each resize comes back through
 * OnSize to layoutPages, which places the tabs and pages. Tab number, kinds_ and pages_ share one
 * index and must stay in step.
 */
#include "main/dialogs/settings/DQuilloraSetting.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <commctrl.h>
#include <gdiplus.h>

#include "classlib/wnd/CWinApp.h"

#include "main/dialogs/settings/DSettingCamera.h"
#include "main/dialogs/settings/DSettingGeneral.h"
#include "main/dialogs/settings/DSettingHotkey.h"
#include "main/dialogs/settings/DSettingProperties.h"
#include "main/dialogs/settings/DSettingQuickLauncher.h"
#include "main/dialogs/settings/DSettingRecord.h"
#include "main/dialogs/settings/TabStrip.h"
#include "main/dialogs/settings/DSettingRemote.h"
#include "main/dialogs/settings/DSettingTouchsensor.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/SettingsTabs.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

using platform_windows::CQuilloraWindow;

IMPLEMENT_DYNAMIC(DQuilloraSetting, CQuilloraWindow)

BEGIN_MESSAGE_MAP(DQuilloraSetting, CQuilloraWindow)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// A page of each kind: its template and tab caption.
struct PageRow {
  int32_t kind;
  UINT templateId;
  const wchar_t* section;
  const wchar_t* key;
};
constexpr PageRow kPages[] = {
    {kGeneralPage, IDD_SETTING_GENERAL, L"QuilloraSetting", L"General"},
    {kQuickLauncherPage, IDD_SETTING_QUICKLAUNCHER, L"QuilloraSetting", L"Quick Launcher"},
    {kHotkeysPage, IDD_SETTING_HOTKEYS, L"QuilloraSetting", L"Hotkeys"},
    {kRecordPage, IDD_SETTING_RECORD, L"QuilloraSetting", L"Record"},
    {kCameraPage, IDD_SETTING_CAMERA, L"QuilloraSetting", L"Camera"},
    {kRemotePage, IDD_SETTING_REMOTE, L"RemoteSetting", L"Caption"},
    {kTouchsensorPage, IDD_SETTING_TOUCHSENSOR, L"QuilloraSetting", L"Qm8 Touchsensor"},
    {kPropertiesPage, IDD_SETTING_PROPERTIES, L"QuilloraSetting", L"Properties"},
};

// OnCreate and applyTexts use the result unchecked, so each kind that presentPageKinds can return
// needs a row in kPages.
const PageRow* rowOf(int32_t kind) {
  for (const PageRow& row : kPages) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

DQuilloraSetting::DQuilloraSetting(SettingsOwner* owner, CProfile* profile, PageSeams seams)
    : owner_(owner), profile_(profile), seams_(std::move(seams)) {}

// Destroyed here, while tabs_ and pages_ still exist and virtual calls still reach this class's
// overrides.
DQuilloraSetting::~DQuilloraSetting() { DestroyWindow(); }

BOOL DQuilloraSetting::create(const RECT* screen, CWnd*) {
  const CString windowClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW));
  if (!CreateEx(WS_EX_TOOLWINDOW, windowClass.GetString(), L"", WS_POPUPWINDOW | WS_DLGFRAME, 0, 0, kWidth, kHeight,
                nullptr, nullptr)) {
    quillora::logError(QX_HERE, "St", "Creating fail");
    return FALSE;
  }
  // kWidth and kHeight are for 96 DPI: at 144 the window becomes 705 by 600.
  MoveWindow(0, 0, kWidth * static_cast<int>(dpiX()) / 96, kHeight * static_cast<int>(dpiY()) / 96, FALSE);
  const RECT fullScreen = {0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
  centerOn(screen ? screen : &fullScreen, FALSE);
  layoutPages();
  RECT window = {};
  GetWindowRect(&window);
  // A short provisional height with the top left corner kept. The centring above has already used
  // the full height, and onTabChange then grows the window downwards to fit the first page.
  SetWindowPos(nullptr, 0, 0, window.right - window.left, 2 * GetSystemMetrics(SM_CYCAPTION) * static_cast<int>(dpiY()) / 96,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetForegroundWindow();
  onTabChange(0);
  ShowWindow(SW_SHOW);
  if (owner_) owner_->closeCameraBox();
  return TRUE;
}

// Returning -1 makes CreateEx fail, and create then reports FALSE.
int DQuilloraSetting::OnCreate(LPCREATESTRUCTW cs) {
  if (QuilloraFrame<CWnd>::OnCreate(cs) == -1) return -1;
  setIcon(platform_windows::loadPngBitmap(1041, AfxGetResourceHandle()).release());
  if (!tabs_.Create(WS_CHILD | WS_VISIBLE | TCS_MULTILINE | TCS_OWNERDRAWFIXED, RECT{0, 0, 0, 0}, this,
                    IDC_SETTING_TABS)) {
    return -1;
  }
  // Asked, never opened: the tray opens the sensor, not the making of this window.
  const bool sensor = owner_ && owner_->sensorOpen();
  kinds_ = presentPageKinds(sensor);
  for (const int32_t kind : kinds_) {
    std::unique_ptr<DSettingPage> page;
    if (kind == kGeneralPage) {
      page = std::make_unique<DSettingGeneral>(owner_, profile_);
    } else if (kind == kQuickLauncherPage) {
      page = std::make_unique<DSettingQuickLauncher>(owner_, profile_);
    } else if (kind == kHotkeysPage) {
      page = std::make_unique<DSettingHotkey>(owner_, profile_);
    } else if (kind == kTouchsensorPage) {
      page = std::make_unique<DSettingTouchsensor>(owner_, this);
    } else if (kind == kRecordPage) {
      page = std::make_unique<DSettingRecord>(owner_, profile_, seams_.record);
    } else if (kind == kCameraPage) {
      page = std::make_unique<DSettingCamera>(owner_, profile_, seams_.camera);
    } else if (kind == kRemotePage) {
      page = std::make_unique<DSettingRemote>(owner_, profile_, seams_.addresses);
    } else if (kind == kPropertiesPage) {
      page = std::make_unique<DSettingProperties>(owner_, seams_.openLink);
    } else {
      page = std::make_unique<DSettingPage>(rowOf(kind)->templateId, kind, owner_);
    }
    // The caption stays empty until applyTexts below fills it in.
    tabs_.InsertItem(tabs_.GetItemCount(), L"");
    // A page whose window could not be made is still stored, so that the later pages keep their
    // tab numbers. Layout and hiding skip a page without a window.
    if (!page->createPage(&tabs_)) quillora::logError(QX_HERE, "St", "page %d not made", static_cast<int>(kind));
    pages_.push_back(std::move(page));
  }
  applyTexts();
  return 0;
}

DSettingPage* DQuilloraSetting::page(int32_t kind) const {
  for (const auto& page : pages_) {
    if (page->kind() == kind) return page.get();
  }
  return nullptr;
}

void DQuilloraSetting::applyTexts() {
  SetWindowText(platform_windows::GetText(L"QuilloraSetting", L"Settings").GetString());
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  setLayoutRtl(*this, rightToLeft_);
  for (size_t i = 0; i < kinds_.size(); ++i) {
    const PageRow* row = rowOf(kinds_[i]);
    setTabText(tabs_, static_cast<int>(i), platform_windows::GetText(row->section, row->key));
  }
  setLayoutRtl(tabs_, rightToLeft_);
  tabs_.Invalidate();
}

// New captions can change the width of the tabs and so the number of rows, which is why the
// current page is fitted again at the end.
void DQuilloraSetting::updateTexts() {
  if (!GetSafeHwnd()) return;
  applyTexts();
  paintFrame();
  onTabChange(tabs_.GetCurSel());
}

// Unlike create, a null screen leaves the window where it is.
void DQuilloraSetting::moveToScreen(const RECT* screen) {
  if (!GetSafeHwnd() || !screen) return;
  centerOn(screen, TRUE);
  paintFrame();
  SetForegroundWindow();
}

void DQuilloraSetting::selectPage(int32_t kind) {
  const int32_t tab = tabOfKind(kinds_, kind);
  if (tab < 0 || !GetSafeHwnd()) return;
  tabs_.SetCurSel(tab);
  // Needed because SetCurSel sends no TCN_SELCHANGE; without this call the tab would change but
  // not the page.
  onTabChange(tab);
}

BOOL DQuilloraSetting::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_SETTING_TABS && header->code == TCN_SELCHANGE) {
    onTabChange(tabs_.GetCurSel());
    if (result) *result = 0;
    return TRUE;
  }
  return CQuilloraWindow::OnNotify(wParam, lParam, result);
}

// Also called for the tab already selected, to fit and refresh its page again. A tab without a
// page changes nothing.
void DQuilloraSetting::onTabChange(int32_t tab) {
  const int32_t kind = kindAtTab(kinds_, tab);
  DSettingPage* shown = page(kind);
  if (!shown) return;
  if (tabs_.GetCurSel() != tab) tabs_.SetCurSel(tab);
  for (const auto& other : pages_) {
    if (other->kind() == kind || !other->GetSafeHwnd() || !other->IsWindowVisible()) continue;
    // The page is told while it is still visible, before its window is hidden.
    other->leavePage();
    other->ShowWindow(SW_HIDE);
  }
  currentKind_ = kind;
  // Fitted and refreshed before it is shown, so the page doesn't appear at the wrong size or with
  // old values.
  fitToTabPage(*shown);
  shown->refresh();
  shown->ShowWindow(SW_SHOW);
  shown->UpdateWindow();
}

// Changes the window's height by what the display area lacks or has too much, so frame and tab
// strip need no measuring. With a window of 400, a display area of 320 and a page of 350, grow is
// 30 and the window becomes 430; a page of 250 gives -70 and 330.
void DQuilloraSetting::fitToTabPage(const DSettingPage& shown) {
  RECT tabRect = {};
  tabs_.GetWindowRect(&tabRect);
  ScreenToClient(&tabRect);
  RECT display = tabRect;
  tabs_.AdjustRect(FALSE, &display);
  RECT window = {};
  GetWindowRect(&window);
  const int32_t grow = shown.height() - (display.bottom - display.top);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + grow,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DQuilloraSetting::OnSize(UINT, int, int) { layoutPages(); }

void DQuilloraSetting::layoutPages() {
  // A resize that comes before the tab control exists has nothing to place.
  if (!tabs_.GetSafeHwnd()) return;
  const RECT content = contentRect();
  // The display area in the tab control's coordinates, and in the window's.
  const RECT display = placeTabs(tabs_, content);
  pageTop_ = content.top + display.top;
  for (const auto& page : pages_) {
    if (!page->GetSafeHwnd()) continue;
    // Pages are children of the tab control, hence its coordinates. All are moved, hidden ones
    // too, and each keeps its own height rather than that of the display area.
    page->MoveWindow(display.left, display.top, display.right - display.left, page->height());
  }
  buildCaptionFont();
}

// Copies the General page's font and changes only the height: 14 at 96 DPI, 21 at 144. On any
// failure the windows keep the font they have.
void DQuilloraSetting::buildCaptionFont() {
  DSettingPage* general = page(kGeneralPage);
  if (!general || !general->GetSafeHwnd()) return;
  LOGFONTW font = {};
  HFONT current = general->GetFont();
  if (!current || !GetObjectW(current, sizeof font, &font)) return;
  font.lfHeight = 14 * static_cast<LONG>(dpiY() ? dpiY() : 96) / 96;
  CFont rebuilt;
  if (!rebuilt.CreateFontIndirect(&font)) return;
  // The old font stays alive until every window has the new one.
  CFont old;
  old.Attach(captionFont_.Detach());
  captionFont_.Attach(rebuilt.Detach());
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(captionFont_)), TRUE);
  SendMessageToDescendants(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(captionFont_)), TRUE);
}

void DQuilloraSetting::onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) {
  CQuilloraWindow::onDpiChanged(newDpiX, newDpiY, oldDpiX, oldDpiY);
  if (!tabs_.GetSafeHwnd()) return;
  // The font comes before onTabChange below, because the General page's height follows its line
  // height and the window must be fitted to the new one.
  if (newDpiX != oldDpiX || newDpiY != oldDpiY) buildCaptionFont();
  paintFrame();
  Invalidate();
  onTabChange(tabs_.GetCurSel());
}

BOOL DQuilloraSetting::OnEraseBkgnd(CDC* dc) {
  RECT client = {};
  GetClientRect(&client);
  // Fills only from the top of the page area down; the tab strip above erases itself. layoutPages
  // keeps pageTop_ current.
  client.top = pageTop_;
  if (client.bottom > client.top) FillRect(dc->GetSafeHdc(), &client, GetSysColorBrush(COLOR_MENU));
  return TRUE;
}

void DQuilloraSetting::paintClient(CDC*, RECT) {}

// The call to the owner must stay the last step, with no member touched after it.
void DQuilloraSetting::PostNcDestroy() {
  // The last message: the owner may delete this object now.
  if (owner_) owner_->settingsWindowGone();
}

}  // namespace main::setting
