/*
 * Runs the settings page that shows one of this computer's addresses as a scannable code and
 * switches two servers through the host. refresh() pulls the address list, encodes the last entry
 * and gives the modules to the code view, then sets both boxes from the profile. A click goes the
 * other way: the handler reads the box, asks the host, and writes the profile only after the host
 * agrees. The profile is thus the shared record that a refused click falls back to.
 */
#include "main/dialogs/settings/DSettingRemote.h"

#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CPaintDC.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "main/host/HostCalls.h"
#include "main/setting/PageLayout.h"
#include "main/setting/ServerCode.h"
#include "platform/Log.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingRemote, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingRemote, DSettingPage)
  ON_BN_CLICKED(IDC_RM_START, &DSettingRemote::OnStartServer)
  ON_BN_CLICKED(IDC_RM_CAST, &DSettingRemote::OnStartCastServer)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DSettingRemote::CServerQRCode, CStatic)
  ON_WM_PAINT()
  ON_MESSAGE(WM_PRINTCLIENT, &DSettingRemote::CServerQRCode::OnPrintClient)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kSection[] = L"Remote";
constexpr wchar_t kStartKey[] = L"SvrStart";
constexpr wchar_t kCastSection[] = L"Cast";

}  // namespace

// Copies size x size bytes, so the caller's buffer may go away afterwards, as the local vector in
// refresh() does. A side of 21 copies 441 bytes. A size of zero or less, or null modules, empties
// both fields together, so size_ never promises more modules than modules_ holds.
void DSettingRemote::CServerQRCode::setModules(int size, const char* modules) {
  if (size <= 0 || !modules) {
    modules_.clear();
    size_ = 0;
  } else {
    modules_.assign(modules, modules + static_cast<size_t>(size) * static_cast<size_t>(size));
    size_ = size;
  }
  // Before the control is attached there is no window to repaint and the modules are just kept. No
  // erase is asked for, since paintInto() covers the whole client area.
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void DSettingRemote::CServerQRCode::OnPaint() {
  CPaintDC dc(this);
  paintInto(dc.GetSafeHdc());
}

// Paints into the sender's DC, so a printed view goes through the same drawing as one on screen.
LRESULT DSettingRemote::CServerQRCode::OnPrintClient(WPARAM dc, LPARAM) {
  paintInto(reinterpret_cast<HDC>(dc));
  return 0;
}

void DSettingRemote::CServerQRCode::paintInto(HDC dc) {
  RECT client = {};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  platform_windows::CVkBitmap picture;
  if (!dc || width <= 0 || height <= 0 || !picture.create(32, width, height)) return;
  // The stride is measured from two row addresses, so its sign follows the direction in which the
  // bitmap stores its rows. A picture one pixel high has no second row to measure, and gets 0.
  const int32_t stride = height > 1 ? static_cast<int32_t>(picture.row(1) - picture.row(0)) : 0;
  paintServerCode(picture.row(0), stride, width, height, size_,
                  size_ > 0 ? reinterpret_cast<const uint8_t*>(modules_.data()) : nullptr);
  GdiFlush();
  // NOMIRRORBITMAP keeps the picture unflipped when the DC has a right-to-left layout.
  BitBlt(dc, 0, 0, width, height, picture.dc(), 0, 0, SRCCOPY | NOMIRRORBITMAP);
}

DSettingRemote::DSettingRemote(SettingsOwner* owner, CProfile* profile, AddressList addresses, bool castBox)
    : DSettingPage(IDD_SETTING_REMOTE, 6, owner),
      profile_(profile),
      addresses_(std::move(addresses)),
      castBox_(castBox) {}

void DSettingRemote::DoDataExchange(CDataExchange* dx) {
  DSettingPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_RM_CODE, code_);
  DDX_Check(dx, IDC_RM_START, start_);
}

void DSettingRemote::applyTexts() {
  // True mirrors the control positions along with the reading order; the touch-sensor page passes
  // false.
  applyReadingOrder(true);
  SetDlgItemText(IDC_RM_START, platform_windows::GetText(L"RemoteSetting", L"Start").GetString());
  SetDlgItemText(IDC_RM_CAST, platform_windows::GetText(L"RemoteSetting", L"CastServer").GetString());
  SetDlgItemText(IDC_RM_ADDRESS_LABEL, platform_windows::GetText(L"RemoteSetting", L"IPAddress").GetString());
}

void DSettingRemote::refresh() {
  applyTexts();
  const std::vector<std::string> addresses = addresses_ ? addresses_() : std::vector<std::string>();
  std::vector<uint8_t> modules;
  const int32_t side = addresses.empty() ? 0 : encodeServerCode(addresses.back(), modules);
  if (side > 0) {
    address_ = addresses.back();
    code_.setModules(side, reinterpret_cast<const char*>(modules.data()));
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDC_RM_START), TRUE);
    quillora::logDebug(QX_HERE, "RemoteSetting", "Server IP : %s", address_.c_str());
  } else {
    // No name, no address, or one no code holds: nothing to scan, nothing to switch.
    address_.clear();
    code_.setModules(0, nullptr);
    Invalidate();
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDC_RM_START), FALSE);
  }
  showServerState();
  showCastServerState();
}

void DSettingRemote::showServerState() {
  // Any non-zero stored value ticks this box, and a missing value or a null profile clears it.
  // start_ is set too, so the field and the button agree.
  start_ = profile_ && profile_->GetProfileInt(CString(kSection), CString(kStartKey), 0) ? 1 : 0;
  ::CheckDlgButton(GetSafeHwnd(), IDC_RM_START, start_ ? BST_CHECKED : BST_UNCHECKED);
}

void DSettingRemote::showCastServerState() {
  HWND box = ::GetDlgItem(GetSafeHwnd(), IDC_RM_CAST);
  ::ShowWindow(box, castBox_ ? SW_SHOW : SW_HIDE);
  // Only a stored 1 ticks this box: a stored 7 shows it clear, and the next click then asks the
  // host for 1.
  const bool on = profile_ && profile_->GetProfileInt(CString(kCastSection), CString(kStartKey), 0) == 1;
  ::CheckDlgButton(GetSafeHwnd(), IDC_RM_CAST, on ? BST_CHECKED : BST_UNCHECKED);
}

void DSettingRemote::OnStartCastServer() {
  HWND box = ::GetDlgItem(GetSafeHwnd(), IDC_RM_CAST);
  if (!castBox_) return;
  ::EnableWindow(box, FALSE);
  // The cast box has no part in DoDataExchange(), so its new state is read straight from the
  // button.
  const int32_t run = ::IsDlgButtonChecked(GetSafeHwnd(), IDC_RM_CAST) == BST_CHECKED ? 1 : 0;
  SharedInterface* host = getHost();
  // Without a host the answer counts as 0, a refusal, and the profile stays as it was.
  const int32_t done = host ? host->cast(host::kCastServerRun, run) : 0;
  if (done && profile_) {
    profile_->WriteProfileInt(CString(kCastSection), CString(kStartKey), run);
  } else if (!done) {
    // The server did not change: the box shows what the profile holds.
    quillora::logError(QX_HERE, "RemoteSetting", "the host did not switch the cast server to %d",
                       static_cast<int>(run));
    showCastServerState();
  }
  ::EnableWindow(box, TRUE);
}

void DSettingRemote::OnStartServer() {
  HWND box = ::GetDlgItem(GetSafeHwnd(), IDC_RM_START);
  ::EnableWindow(box, FALSE);
  // Brings the box's new state into start_, which otherwise still holds the value from before the
  // click.
  UpdateData(TRUE);
  const int32_t run = start_ ? 1 : 0;
  SharedInterface* host = getHost();
  const int32_t done = host ? host->remote(host::kRemoteRun, run) : 0;
  if (done && profile_) {
    profile_->WriteProfileInt(CString(kSection), CString(kStartKey), run);
  } else if (!done) {
    // The server did not change: the box shows what the server is.
    quillora::logError(QX_HERE, "RemoteSetting", "the host did not switch the server to %d", static_cast<int>(run));
    // Example: nothing stored, a click makes run 1, the host answers 0. Nothing is written, and
    // reading the profile again clears both the box and start_.
    showServerState();
  }
  ::EnableWindow(box, TRUE);
}

int32_t DSettingRemote::layOut(int32_t b, int32_t clientWidth) {
  // The layout is told whether the cast box exists, so this flag must match the one that decides
  // below whether the box is placed.
  const RemotePageLayout layout = remotePageLayout(b, clientWidth, castBox_);
  placeControl(IDC_RM_START, layout.start.left, layout.start.top, layout.start.right, layout.start.bottom);
  if (castBox_) placeControl(IDC_RM_CAST, layout.cast.left, layout.cast.top, layout.cast.right, layout.cast.bottom);
  placeControl(IDC_RM_ADDRESS_LABEL, layout.label.left, layout.label.top, layout.label.right, layout.label.bottom);
  placeControl(IDC_RM_CODE, layout.code.left, layout.code.top, layout.code.right, layout.code.bottom);
  return layout.height;
}

}  // namespace main::setting
