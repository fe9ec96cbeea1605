/*
 * Shows the language choice, start with Windows and two drawing options, and stores each change
 * the moment it is made. The profile holds everything but the start option, which lives only in
 * the current user's Run registry key. refresh() loads the controls from both places, and the
 * handlers write back. The list's texts and itemCodes_ are filled together from one ordered set,
 * so a combo box index is also an index into the codes. OnInitDialog has to attach languageBox_
 * before refresh() can fill it.
 */
#include "main/dialogs/settings/DSettingGeneral.h"

#include <string>

#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/LanguageItems.h"
#include "main/setting/PageLayout.h"
#include "platform/Log.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingGeneral, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingGeneral, DSettingPage)
  ON_WM_DESTROY()
  ON_CBN_SELCHANGE(IDC_LANGUAGE_LIST, &DSettingGeneral::OnLanguageChange)
  ON_BN_CLICKED(IDC_RUN_ON_STARTUP, &DSettingGeneral::OnRunOnStartup)
  ON_BN_CLICKED(IDC_TOUCH_SIZE, &DSettingGeneral::OnTouchSizeActions)
  ON_BN_CLICKED(IDC_CROP_BASE64, &DSettingGeneral::OnCropBase64)
  ON_BN_CLICKED(IDC_EXIT_LINK, &DSettingGeneral::OnExit)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kRunValue[] = L"Quillora3";

CString text(const wchar_t* key) { return platform_windows::GetText(L"GeneralSetting", key); }

// Opens the parent key first, then Run inside it. On ERROR_SUCCESS the caller owns *key and must
// close it; the parent is closed here whether or not the second step worked.
LSTATUS openSystemRunKey(HKEY* key) {
  HKEY current = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                                 KEY_READ | KEY_CREATE_SUB_KEY, &current);
  if (status != ERROR_SUCCESS) return status;
  // Creating opens an existing Run key unchanged and makes a missing one, so an account without
  // the key can still turn the option on.
  status = RegCreateKeyExW(current, L"Run", 0, nullptr, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, key,
                           nullptr);
  RegCloseKey(current);
  return status;
}

// The running program's full path in double quotes.
std::wstring quotedProgramPath() {
  // GetModuleFileNameW returns the length without the terminator, 0 on failure, and the full
  // buffer size when the path was cut. The resize below turns both of the latter cases into an
  // empty path instead of keeping a partial one.
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  // The quotes keep a path with spaces, such as one under Program Files, together as one program
  // name when Windows runs the value.
  return L"\"" + path + L"\"";
}

}  // namespace

DSettingGeneral::DSettingGeneral(SettingsOwner* owner, CProfile* profile)
    : DSettingPage(IDD_SETTING_GENERAL, 0, owner), openRunKey(openSystemRunKey), profile_(profile) {}

BOOL DSettingGeneral::OnInitDialog() {
  DSettingPage::OnInitDialog();
  languageBox_.SubclassDlgItem(IDC_LANGUAGE_LIST, this);
  exitLink_.SubclassDlgItem(IDC_EXIT_LINK, this);
  return TRUE;
}

void DSettingGeneral::OnDestroy() {
  languages_.RemoveAll();
  itemCodes_.clear();
}

// An index outside the list, including the combo box's -1 for no selection, gives an empty code,
// the same code the Automatic item carries.
CString DSettingGeneral::itemCode(int index) const {
  return index >= 0 && static_cast<size_t>(index) < itemCodes_.size() ? itemCodes_[static_cast<size_t>(index)] : CString();
}

void DSettingGeneral::refresh() {
  applyTexts();
  showRunOnStartup();
  ::CheckDlgButton(GetSafeHwnd(), IDC_TOUCH_SIZE, profile_->GetProfileInt(CString(L"PalmSize"), CString(L"Use"), 0) ? BST_CHECKED
                                                                                                     : BST_UNCHECKED);
  ::CheckDlgButton(GetSafeHwnd(), IDC_CROP_BASE64, profile_->GetProfileInt(CString(L"General"), CString(L"CropBase64"), 0)
                                      ? BST_CHECKED
                                      : BST_UNCHECKED);
}

void DSettingGeneral::applyTexts() {
  // The list is rebuilt with the texts because its language names are themselves translated.
  fillLanguages();
  applyReadingOrder(true);
  SetDlgItemText(IDC_LANGUAGE_LABEL, text(L"Language").GetString());
  SetDlgItemText(IDC_RUN_ON_STARTUP, text(L"STG_RUN_ON_WIN").GetString());
  SetDlgItemText(IDC_TOUCH_SIZE, text(L"STG_OBJECTSIZE").GetString());
  SetDlgItemText(IDC_CROP_BASE64, text(L"STG_CROPBS64").GetString());
  SetDlgItemText(IDC_EXIT_LINK, text(L"STG_EXIT").GetString());
}

void DSettingGeneral::fillLanguages() {
  languages_.RemoveAll();
  platform_windows::EnumLanguages(AddLanguageEntry, &languages_);
  std::vector<LanguageItem> entries;
  for (int i = 0; i < languages_.GetSize(); ++i) {
    const LanguageListEntry& entry = languages_[i];
    // With the name "German" and the display "Deutsch" the item reads " German - Deutsch". The
    // entry without a code gets the translated word for Automatic in brackets instead.
    CString item = L" ";
    if (entry.code.IsEmpty()) {
      item += L"[" + platform_windows::GetText(L"Languages", L"Automatic") + L"]";
    } else {
      item += platform_windows::GetText(L"Languages", entry.languageEng.GetString());
    }
    item += L" - " + entry.display;
    entries.push_back({item, entry.code});
  }
  // Ordering may move entries, so the codes below are taken from the ordered items and not from
  // languages_.
  const std::vector<LanguageItem> items = orderLanguageItems(entries);
  languageBox_.ResetContent();
  itemCodes_.clear();
  for (const LanguageItem& item : items) {
    languageBox_.AddString(item.text.GetString());
    itemCodes_.push_back(item.code);
  }
  const CString stored = profile_->GetProfileString(CString(L"General"), CString(L"Language"), CString());
  // Selecting by message sends no CBN_SELCHANGE, so filling the list does not write the profile or
  // announce a language.
  languageBox_.SetCurSel(languageSelection(items, stored));
}

void DSettingGeneral::OnLanguageChange() {
  const int selected = languageBox_.GetCurSel();
  if (selected < 0) return;
  // Stored before the owner is told, so that whatever the announcement sets off already finds the
  // new code in the profile.
  profile_->WriteProfileString(CString(L"General"), CString(L"Language"), itemCode(selected));
  if (owner_) owner_->announceLanguage();
}

void DSettingGeneral::showRunOnStartup() {
  HKEY key = nullptr;
  if (!openRunKey || openRunKey(&key) != ERROR_SUCCESS) return;
  // Only the presence of the value is asked for; its path is not compared with the running
  // program's.
  const bool present = RegQueryValueExW(key, kRunValue, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  ::CheckDlgButton(GetSafeHwnd(), IDC_RUN_ON_STARTUP, present ? BST_CHECKED : BST_UNCHECKED);
}

// Here the box's state after the click is the wish: ticked writes the value, unticked deletes it.
// The two profile options go through toggle(), which ignores the box's state.
void DSettingGeneral::OnRunOnStartup() {
  HKEY key = nullptr;
  if (!openRunKey || openRunKey(&key) != ERROR_SUCCESS) {
    // Nothing changed: the box shows the key as it was.
    ::CheckDlgButton(GetSafeHwnd(), IDC_RUN_ON_STARTUP, ::IsDlgButtonChecked(GetSafeHwnd(), IDC_RUN_ON_STARTUP) ? BST_UNCHECKED : BST_CHECKED);
    quillora::logError(QX_HERE, "St", "the Run key cannot be opened");
    return;
  }
  if (::IsDlgButtonChecked(GetSafeHwnd(), IDC_RUN_ON_STARTUP)) {
    const std::wstring path = quotedProgramPath();
    // The size is in bytes and counts the terminator: a quoted path of 40 characters is stored as
    // 41 * 2 = 82 bytes.
    RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
  } else {
    RegDeleteValueW(key, kRunValue);
  }
  RegCloseKey(key);
}

void DSettingGeneral::toggle(int boxId, const wchar_t* section, const wchar_t* key) {
  // A missing or zero value becomes 1, and any other number becomes 0, so a stored 5 is turned off
  // by one click.
  const UINT now = profile_->GetProfileInt(CString(section), CString(key), 0) ? 0 : 1;
  profile_->WriteProfileInt(CString(section), CString(key), static_cast<int>(now));
  ::CheckDlgButton(GetSafeHwnd(), boxId, now ? BST_CHECKED : BST_UNCHECKED);
}

void DSettingGeneral::OnTouchSizeActions() { toggle(IDC_TOUCH_SIZE, L"PalmSize", L"Use"); }

void DSettingGeneral::OnCropBase64() { toggle(IDC_CROP_BASE64, L"General", L"CropBase64"); }

void DSettingGeneral::OnExit() {
  const CString caption = platform_windows::aliasText(L"Quillora3");
  if (MessageBox(text(L"STG_EXIT_Q").GetString(), caption.GetString(), MB_ICONQUESTION | MB_OKCANCEL) != IDOK) return;
  // Posted and not sent, so this click handler returns before the board starts to close. Without
  // an owner or a board window nothing happens.
  if (HWND board = owner_ ? owner_->boardWindow() : nullptr) ::PostMessageW(board, WM_CLOSE, 0, 0);
}

int32_t DSettingGeneral::layOut(int32_t b, int32_t clientWidth) {
  const GeneralPageLayout layout = generalPageLayout(b, clientWidth);
  // The ids stand in the order of layout.rows, and index 1 has to stay the language list: the loop
  // gives that row a height of 12 * b, which is 156 pixels at b = 13.
  const int ids[GeneralPageLayout::kRows] = {IDC_LANGUAGE_LABEL, IDC_LANGUAGE_LIST, IDC_RUN_ON_STARTUP,
                                             IDC_TOUCH_SIZE,     IDC_CROP_BASE64,   IDC_EXIT_LINK};
  for (int i = 0; i < GeneralPageLayout::kRows; ++i) {
    const PageRect& r = layout.rows[i];
    // The list's height is its drop-down's: room for the items below the edit line.
    placeControl(ids[i], r.left, r.top, r.right, i == 1 ? r.top + 12 * b : r.bottom);
  }
  return layout.height;
}

}  // namespace main::setting
