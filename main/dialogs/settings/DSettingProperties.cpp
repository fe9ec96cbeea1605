/*
 * Shows the product's name, logo, versions and home page, and follows the state of updates by
 * asking the host on a timer. Each tick runs refreshStatus(), which compares the answers with what
 * is on the page and touches only what differs. It leaves the name and the download state in
 * productName_ and update_, from which OnPaint() draws. The name, the logo and the progress bar
 * are painted by the page itself, using the rectangles of controls as their places. Clicks go out
 * as host queries or through the link opener.
 */
#include "main/dialogs/settings/DSettingProperties.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <ctime>
#include <utility>

#include "classlib/wnd/CPaintDC.h"
#include "classlib/wnd/CWinApp.h"
#include "main/dialogs/settings/HostBranding.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "main/host/HostCalls.h"
#include "main/setting/PageLayout.h"
#include "platform/Log.h"
#include "platform/update/UpdateNames.h"
#include "platform_windows/gdi/LoadBitmapFile.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingProperties, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingProperties, DSettingPage)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_PR_HOMEPAGE, &DSettingProperties::OnHomepage)
  ON_BN_CLICKED(IDC_PR_UPDATE_NOW, &DSettingProperties::OnUpdateNow)
END_MESSAGE_MAP()

namespace {

constexpr UINT kProductPicture = 1042;
// A larger product picture is not decoded into the page.
constexpr UINT kLargestLogoSide = 4096;

CString text(const wchar_t* key) { return platform_windows::GetText(L"PropertiesSetting", key); }

// Shown in its own right, whether or not the page is.
bool shown(HWND control) { return control && (::GetWindowLongPtrW(control, GWL_STYLE) & WS_VISIBLE); }

// Without a host every question is answered with 0, so callers need no check of their own but must
// be able to show a 0.
INT_PTR ask(int32_t code) {
  SharedInterface* host = getHost();
  return host ? host->query(code) : 0;
}

}  // namespace

DSettingProperties::DSettingProperties(SettingsOwner* owner, OpenLink openLink)
    : DSettingPage(IDD_SETTING_PROPERTIES, 8, owner), openLink_(std::move(openLink)) {
  // The picture is decoded before the page has a window, so GDI+ must already be started when the
  // page is constructed.
  loadLogo();
}

DSettingProperties::~DSettingProperties() = default;

// Tries the host's picture first. A failure at any step, from reading the file to drawing the
// copy, is logged and falls through to the built-in picture; an empty path goes there without a
// log entry.
void DSettingProperties::loadLogo() {
  const CString path = getProductImagePath();
  if (!path.IsEmpty()) {
    std::unique_ptr<Gdiplus::Bitmap> file =
        platform_windows::loadBitmapFile(reinterpret_cast<const wchar_t*>(path.GetString()));
    const UINT width = file ? file->GetWidth() : 0;
    const UINT height = file ? file->GetHeight() : 0;
    // A picture that was not loaded has sides of 0 and fails here too. The limit also bounds the
    // copy's memory: 4096 * 4096 pixels of 4 bytes are 64 MB.
    if (file && file->GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0 && width <= kLargestLogoSide &&
        height <= kLargestLogoSide) {
      // A copy of our own, so that the file is not held open while the page lives.
      auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(width), static_cast<INT>(height),
                                                    PixelFormat32bppPARGB);
      if (copy->GetLastStatus() == Gdiplus::Ok) {
        Gdiplus::Graphics graphics(copy.get());
        // The size is given in pixels because GDI+ would otherwise scale by the file's resolution
        // and the picture might not fill the copy.
        if (graphics.DrawImage(file.get(), 0, 0, static_cast<INT>(width), static_cast<INT>(height)) == Gdiplus::Ok) {
          logo_ = std::move(copy);
          logoFromHost_ = true;
          return;
        }
      }
    }
    quillora::logError(QX_HERE, "PropertiesSetting", "the product picture could not be read; the built-in one is shown");
  }
  logo_ = platform_windows::loadPngBitmap(kProductPicture, AfxGetResourceHandle());
}

BOOL DSettingProperties::OnInitDialog() {
  DSettingPage::OnInitDialog();
  rightToLeft_ = false;
  homeLink_.SubclassDlgItem(IDC_PR_HOMEPAGE, this);
  updateNow_.SubclassDlgItem(IDC_PR_UPDATE_NOW, this);
  notice_.SubclassDlgItem(IDC_PR_NOTICE, this);
  // The callback keeps a plain pointer to the page, which holds because notice_ is a part of the
  // page and ends with it.
  notice_.onLink = [this](const CString& href) { onNoticeLink(href); };
  // The versions and the home page are filled in once, here; refresh() and the timer leave them
  // alone.
  SetDlgItemText(IDC_PR_VERSION, hostVersionText(static_cast<uint32_t>(ask(host::kQueryVersion))).GetString());
  SetDlgItemText(IDC_PR_UPDATED, libraryVersionText().GetString());
  SetDlgItemText(IDC_PR_HOMEPAGE, shownHomepage(getHomepageLink()).GetString());
  applyTexts();
  refreshStatus();
  // At most one timer runs for a window. OnDestroy() sets timer_ back to 0, so a window created
  // again gets its own.
  if (!timer_) timer_ = SetTimer(kStatusTimer, kStatusPeriodMs);
  return TRUE;
}

void DSettingProperties::OnDestroy() {
  if (timer_) KillTimer(kStatusTimer);
  timer_ = 0;
}

void DSettingProperties::OnTimer(UINT_PTR id) {
  if (id == kStatusTimer) refreshStatus();
}

void DSettingProperties::refresh() {
  applyTexts();
  refreshStatus();
}

void DSettingProperties::applyTexts() {
  applyReadingOrder(true);
  SetDlgItemText(IDC_PR_VERSION_LABEL, text(L"ProductVersion").GetString());
  SetDlgItemText(IDC_PR_UPDATED_LABEL, text(L"UpdatedVersion").GetString());
  SetDlgItemText(IDC_PR_HOMEPAGE_LABEL, text(L"Homepage").GetString());
  SetDlgItemText(IDC_PR_CHECK_LABEL, text(L"CheckingDate").GetString());
  SetDlgItemText(IDC_PR_UPDATE_NOW, text(L"UpdateNow").GetString());
  // A null font keeps the known line height and only runs the layout again, now under the reading
  // order just applied.
  OnSetFont(nullptr, FALSE);
}

void DSettingProperties::refreshStatus() {
  // With no window there are no controls to compare or show, so a call made before creation does
  // nothing.
  if (!GetSafeHwnd()) return;
  const CString name = aliasText(CString(L"Quillora3"));
  // The name is painted and not held by a control, so a change has to invalidate its area to
  // become visible.
  if (name != productName_) {
    productName_ = name;
    const RECT area = controlRect(IDC_PR_NAME);
    InvalidateRect(&area, TRUE);
  }

  // A patch newer than this library waits for a restart.
  const int32_t patch = quillora::update::patchNumberFromFileName(getPatchFileName().toUtf8());
  const HWND notice = GetDlgItem(IDC_PR_NOTICE);
  // Strictly newer: a patch with the same number as the running library hides the notice.
  if (patch > kLibraryBuild) {
    const CString markup = patchNoticeMarkup(platform_windows::GetText(L"Advices", L"NEWPATCH"));
    // The markup is set only when it differs, so a timer tick does not rebuild an unchanged
    // notice.
    if (markup != notice_.markup()) notice_.setMarkup(markup);
    if (!shown(notice)) ::ShowWindow(notice, SW_SHOW);
  } else if (shown(notice)) {
    ::ShowWindow(notice, SW_HIDE);
  }

  // The previous state is kept to tell whether the bar has to be drawn again.
  const UpdateState before = update_;
  update_ = updateStateOf(ask(host::kQueryUpdateState));
  const HWND checkTime = GetDlgItem(IDC_PR_CHECK_TIME);
  const HWND updateNow = GetDlgItem(IDC_PR_UPDATE_NOW);
  if (update_.downloading()) {
    ::ShowWindow(checkTime, SW_HIDE);
    ::ShowWindow(updateNow, SW_HIDE);
    // Going from 40 to 41 percent repaints the bar; a tick that still finds 40 leaves it alone,
    // which avoids flicker.
    if (before.state != update_.state || before.percent != update_.percent) {
      const RECT bar = controlRect(IDC_PR_CHECK_TIME);
      InvalidateRect(&bar, TRUE);
    }
  } else {
    const std::string when =
        checkTimeText(static_cast<int32_t>(ask(host::kQueryUpdateCheckTime)), std::time(nullptr));
    const CString shown = CString::fromAnsi(when);
    // Compared first for the same reason: most ticks bring the same text.
    if (GetDlgItemText(IDC_PR_CHECK_TIME) != shown) SetDlgItemText(IDC_PR_CHECK_TIME, shown.GetString());
    ::ShowWindow(checkTime, SW_SHOW);
    ::ShowWindow(updateNow, SW_SHOW);
  }
}

// Gives the control's place in the page's client coordinates, or an empty rectangle when there is
// no such control. It works for a hidden control as well, which the progress bar needs, since it
// is drawn where the hidden check time stands.
RECT DSettingProperties::controlRect(int id) const {
  RECT r = {};
  // The rectangle is mapped as two points, its upper left and lower right corners.
  if (HWND control = GetDlgItem(id)) {
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
    // A mirrored page gives the corners swapped.
    if (r.left > r.right) std::swap(r.left, r.right);
  }
  return r;
}

void DSettingProperties::OnPaint() {
  CPaintDC paint(this);
  const HDC dc = paint.GetSafeHdc();

  // The product name, large and centred in its area.
  const RECT nameArea = controlRect(IDC_PR_NAME);
  LOGFONTW logFont = {};
  const HFONT pageFont = GetFont();
  GetObjectW(pageFont ? static_cast<HGDIOBJ>(pageFont) : GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
  // The page's own font is kept and only made taller: at a line height of 13 this is 8 * 13 / 5 =
  // 20 in whole numbers.
  logFont.lfHeight = 8 * lineHeight() / 5;
  platform_windows::ScopedGdiObject<HFONT> large(CreateFontIndirectW(&logFont));
  {
    // The selection is limited to this block, so the font is out of the device context before
    // large deletes it.
    platform_windows::ScopedSelectObject selected(dc, large ? static_cast<HGDIOBJ>(large.get())
                                                            : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT r = nameArea;
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(productName_.GetString()), productName_.GetLength(), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  // The logo in the square at the right end of its area.
  if (logo_) {
    const RECT logoArea = controlRect(IDC_PR_LOGO);
    // The area's height is the side of the square. An area 64 high whose right edge is at 300 gets
    // the logo from 236 to 300.
    const INT side = logoArea.bottom - logoArea.top;
    if (side > 0) {
      Gdiplus::Graphics graphics(dc);
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      graphics.DrawImage(logo_.get(), static_cast<INT>(logoArea.right - side), static_cast<INT>(logoArea.top), side,
                         side);
    }
  }

  // The download's progress where the check time stands.
  if (update_.downloading()) {
    RECT bar = controlRect(IDC_PR_CHECK_TIME);
    platform_windows::ScopedGdiObject<HBRUSH> frame(CreateSolidBrush(kBarFrame));
    platform_windows::ScopedGdiObject<HBRUSH> inside(CreateSolidBrush(kBarInside));
    // The whole bar is filled in the frame colour and then again one pixel further in, which
    // leaves a frame one pixel wide. The progress is measured on the inner width.
    FillRect(dc, &bar, frame.get());
    InflateRect(&bar, -1, -1);
    FillRect(dc, &bar, inside.get());
    const int32_t fill = progressFill(update_, bar.right - bar.left);
    if (fill > 0) {
      // From the left; a mirrored page's left is on the right.
      RECT done = {bar.left, bar.top, bar.left + fill, bar.bottom};
      platform_windows::ScopedGdiObject<HBRUSH> filled(CreateSolidBrush(kBarFill));
      FillRect(dc, &done, filled.get());
    }
  }
}

HBRUSH DSettingProperties::OnCtlColor(CDC* dc, HWND control, UINT ctlColor) {
  if (control && ::GetDlgCtrlID(control) == IDC_PR_NOTICE && dc) {
    ::SetTextColor(dc->GetSafeHdc(), kNoticeText);
    ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    // A system brush belongs to Windows and must not be deleted, so it can be handed out on each
    // message without being kept.
    return GetSysColorBrush(COLOR_BTNFACE);
  }
  return DSettingPage::OnCtlColor(dc, control, ctlColor);
}

void DSettingProperties::OnHomepage() { openHomepageLink(openLink_); }

// The answer is not used; what the check leads to appears with a later refreshStatus().
void DSettingProperties::OnUpdateNow() { ask(host::kQueryCheckUpdates); }

void DSettingProperties::onNoticeLink(const CString& href) {
  SharedInterface* host = getHost();
  // The link's text is sorted into an action first, and only kOpen passes it on to the opener. The
  // two update actions do nothing without a host.
  switch (noticeLinkAction(href)) {
    case NoticeLink::kRestart:
      if (host) host->query(host::kQueryApplyUpdate, static_cast<int32_t>(1));
      break;
    case NoticeLink::kUpgrade:
      if (host) host->query(host::kQueryStartUpgrade);
      break;
    case NoticeLink::kOpen:
      if (openLink_) openLink_(href);
      break;
    case NoticeLink::kRefuse:
      quillora::logError(QX_HERE, "PropertiesSetting", "notice link not opened: not a web link");
      break;
  }
}

int32_t DSettingProperties::layOut(int32_t b, int32_t clientWidth) {
  const PropertiesPageLayout l = propertiesPageLayout(b, clientWidth);
  // Pairs each control with its rectangle, so a new row needs an entry here as well as in the
  // layout.
  const struct {
    int id;
    PageRect r;
  } places[] = {
      {IDC_PR_LOGO, l.logo},
      {IDC_PR_NAME, l.name},
      {IDC_PR_VERSION_LABEL, l.versionLabel},
      {IDC_PR_VERSION, l.version},
      {IDC_PR_UPDATED_LABEL, l.updatedLabel},
      {IDC_PR_UPDATED, l.updated},
      {IDC_PR_HOMEPAGE_LABEL, l.homeLabel},
      {IDC_PR_HOMEPAGE, l.home},
      {IDC_PR_NOTICE, l.notice},
      {IDC_PR_CHECK_LABEL, l.checkLabel},
      {IDC_PR_CHECK_TIME, l.check},
      {IDC_PR_UPDATE_NOW, l.updateNow},
  };
  for (const auto& place : places) placeControl(place.id, place.r.left, place.r.top, place.r.right, place.r.bottom);
  // Moving the controls does not redraw what the page paints at their places, so the whole page is
  // invalidated.
  Invalidate();
  return l.height;
}

}  // namespace main::setting
