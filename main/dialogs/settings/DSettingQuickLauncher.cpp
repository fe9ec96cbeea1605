/*
 * Shows the launcher settings from the profile as check boxes and writes each click back at once.
 * The profile is the only state: a handler reads the stored value, changes it, writes it, and sets
 * the box from the result, not from what the box showed. Only after the write does it tell the
 * owner to show, hide or make the bars again, because they take their settings from the profile.
 * Texts and positions both come from one table of boxes.
 */
#include "main/dialogs/settings/DSettingQuickLauncher.h"

#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/HotkeyRules.h"
#include "main/setting/PageLayout.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingQuickLauncher, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingQuickLauncher, DSettingPage)
  ON_BN_CLICKED(IDC_QL_USE, &DSettingQuickLauncher::OnUse)
  ON_BN_CLICKED(IDC_QL_AUTOHIDE, &DSettingQuickLauncher::OnAutoHide)
  ON_BN_CLICKED(IDC_QL_AUTOHIDE2, &DSettingQuickLauncher::OnAutoHide2)
  ON_BN_CLICKED(IDC_QL_ESC, &DSettingQuickLauncher::OnEscKey)
  ON_BN_CLICKED(IDC_QL_MOVEPAGE, &DSettingQuickLauncher::OnPageKeys)
  ON_BN_CLICKED(IDC_QL_WINDOW_MODE, &DSettingQuickLauncher::OnWindowModeKey)
  ON_BN_CLICKED(IDC_QL_SPLIT_NOTE, &DSettingQuickLauncher::OnSplitNote)
  ON_BN_CLICKED(IDC_QL_REMOTE_SETTINGS, &DSettingQuickLauncher::OnRemoteSettings)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kSection[] = L"QuickLauncher";

// Top to bottom, with their text keys.
struct Box {
  int id;
  const wchar_t* textKey;
};
// layOut pairs entry i with row i of the layout, so this order is the order on screen and the
// number of entries must stay equal to kRows.
constexpr Box kBoxes[QuickLauncherPageLayout::kRows] = {
    {IDC_QL_USE, L"SQL_USE_QL"},           {IDC_QL_AUTOHIDE, L"SQL_AUTOHIDE"},
    {IDC_QL_AUTOHIDE2, L"SQL_AUTOHIDE2"},  {IDC_QL_ESC, L"SQL_ESC"},
    {IDC_QL_MOVEPAGE, L"SQL_MOVEPAGE"},    {IDC_QL_WINDOW_MODE, L"SQL_WINDOW_MODE"},
    {IDC_QL_SPLIT_NOTE, L"SQL_SPLIT_ANNOTE"}, {IDC_QL_REMOTE_SETTINGS, L"SQL_REMOTE_SETTINGS"},
};

}  // namespace

DSettingQuickLauncher::DSettingQuickLauncher(SettingsOwner* owner, CProfile* profile)
    : DSettingPage(IDD_SETTING_QUICKLAUNCHER, 1, owner), profile_(profile) {}

// profile_ is used without a null check here and in the handlers, so the page must be given a
// profile that outlives it.
int DSettingQuickLauncher::read(const wchar_t* key, int fallback) const {
  return static_cast<int>(profile_->GetProfileInt(CString(kSection), CString(key), fallback));
}

void DSettingQuickLauncher::refresh() {
  applyTexts();
  const HWND page = GetSafeHwnd();
  // Mode packs two choices: bit 1 for the first auto-hide box and bit 2 for the second. A value of
  // 3 ticks both, and 2 ticks the second while leaving it disabled.
  const uint32_t mode = static_cast<uint32_t>(read(L"Mode", 0));
  auto show = [page](int id, bool on) { ::CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); };
  show(IDC_QL_USE, read(L"Use", 1) != 0);
  show(IDC_QL_AUTOHIDE, (mode & 1) != 0);
  show(IDC_QL_AUTOHIDE2, (mode & 2) != 0);
  // Hiding builds on minimizing: without it the second box shows its bit but cannot change.
  ::EnableWindow(::GetDlgItem(page, IDC_QL_AUTOHIDE2), (mode & 1) != 0);
  // Only the kLauncherKeyBit of the three key values decides the tick. Their other bits are not
  // shown here, and flip keeps them.
  show(IDC_QL_ESC, (static_cast<uint32_t>(read(L"VKeyExit", 0)) & kLauncherKeyBit) != 0);
  show(IDC_QL_MOVEPAGE, (static_cast<uint32_t>(read(L"VKeyPage", 0)) & kLauncherKeyBit) != 0);
  show(IDC_QL_WINDOW_MODE, (static_cast<uint32_t>(read(L"VKeyWindowMode", 0)) & kLauncherKeyBit) != 0);
  show(IDC_QL_SPLIT_NOTE, read(L"SplitAnnote", 0) != 0);
  show(IDC_QL_REMOTE_SETTINGS, read(L"RemoteSettings", 0) != 0);
}

void DSettingQuickLauncher::applyTexts() {
  applyReadingOrder(true);
  for (const Box& box : kBoxes) {
    SetDlgItemText(box.id, platform_windows::GetText(L"QuickLauncherSetting", box.textKey).GetString());
  }
}

// Exclusive-or changes only the named bits: Mode 3 flipped by 1 becomes 2, so the second choice
// survives. A missing key counts as 0, the same fallback that refresh uses for these keys.
void DSettingQuickLauncher::flip(int boxId, const wchar_t* key, uint32_t bits) {
  const uint32_t now = static_cast<uint32_t>(read(key, 0)) ^ bits;
  profile_->WriteProfileInt(CString(kSection), CString(key), static_cast<int>(now));
  ::CheckDlgButton(GetSafeHwnd(), boxId, (now & bits) ? BST_CHECKED : BST_UNCHECKED);
}

// Use falls back to 1, so the bars count as on until it has been stored. The owner may be null,
// and then only the profile changes.
void DSettingQuickLauncher::rebuildIfUsed() {
  if (owner_ && read(L"Use", 1) != 0) owner_->recreateLaunchers();
}

// With nothing stored yet, Use reads as 1 and the first click writes 0. The bars are shown or
// hidden here, so rebuildIfUsed is not needed.
void DSettingQuickLauncher::OnUse() {
  const bool use = read(L"Use", 1) == 0;
  profile_->WriteProfileInt(CString(kSection), CString(L"Use"), use ? 1 : 0);
  ::CheckDlgButton(GetSafeHwnd(), IDC_QL_USE, use ? BST_CHECKED : BST_UNCHECKED);
  if (owner_) owner_->showQuickLaunchers(use);
}

void DSettingQuickLauncher::OnAutoHide() {
  // The second box's bit stays as it is. Going from Mode 3 to 2 leaves that box ticked but
  // disabled, and the next click enables it again with its old choice.
  flip(IDC_QL_AUTOHIDE, L"Mode", 1);
  ::EnableWindow(::GetDlgItem(GetSafeHwnd(), IDC_QL_AUTOHIDE2), (static_cast<uint32_t>(read(L"Mode", 0)) & 1) != 0);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnAutoHide2() {
  flip(IDC_QL_AUTOHIDE2, L"Mode", 2);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnEscKey() {
  flip(IDC_QL_ESC, L"VKeyExit", kLauncherKeyBit);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnPageKeys() {
  flip(IDC_QL_MOVEPAGE, L"VKeyPage", kLauncherKeyBit);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnWindowModeKey() {
  flip(IDC_QL_WINDOW_MODE, L"VKeyWindowMode", kLauncherKeyBit);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnSplitNote() {
  // Any nonzero value counts as on and is stored as plain 0 or 1. A stored 2 turns into 0, where
  // flip with bit 1 would make it 3 and leave it on.
  const bool on = read(L"SplitAnnote", 0) == 0;
  profile_->WriteProfileInt(CString(kSection), CString(L"SplitAnnote"), on ? 1 : 0);
  ::CheckDlgButton(GetSafeHwnd(), IDC_QL_SPLIT_NOTE, on ? BST_CHECKED : BST_UNCHECKED);
  rebuildIfUsed();
}

void DSettingQuickLauncher::OnRemoteSettings() {
  const bool on = read(L"RemoteSettings", 0) == 0;
  profile_->WriteProfileInt(CString(kSection), CString(L"RemoteSettings"), on ? 1 : 0);
  ::CheckDlgButton(GetSafeHwnd(), IDC_QL_REMOTE_SETTINGS, on ? BST_CHECKED : BST_UNCHECKED);
  rebuildIfUsed();
}

// The height returned is the layout's own, worked out from the same b and clientWidth as the rows.
int32_t DSettingQuickLauncher::layOut(int32_t b, int32_t clientWidth) {
  const QuickLauncherPageLayout layout = quickLauncherPageLayout(b, clientWidth);
  for (int i = 0; i < QuickLauncherPageLayout::kRows; ++i) {
    const PageRect& r = layout.rows[i];
    placeControl(kBoxes[i].id, r.left, r.top, r.right, r.bottom);
  }
  return layout.height;
}

}  // namespace main::setting
