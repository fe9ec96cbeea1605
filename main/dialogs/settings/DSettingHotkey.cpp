/*
 * Edits two hot keys, each kept in the profile as one number with the key code in its low byte and
 * the modifiers beside it. refresh() spreads the stored numbers over the controls, and saveRow()
 * builds a number again from what the controls show. The row handlers therefore bring the controls
 * up to date first and call saveRow() last. While a name box has the focus, PreTranslateMessage()
 * diverts plain key messages to captureKey(), which sets the controls as if the user had clicked
 * them. The fixed table kRows lets both rows share this code.
 */
#include "main/dialogs/settings/DSettingHotkey.h"

#include <string>

#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/HotkeyRules.h"
#include "main/setting/KeyNames.h"
#include "main/setting/PageLayout.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

uint32_t heldModifiers = 0;

IMPLEMENT_DYNAMIC(DSettingHotkey, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingHotkey, DSettingPage)
  ON_BN_CLICKED(IDC_HK_USE, &DSettingHotkey::OnUseHotkeys)
  ON_BN_CLICKED(IDC_HK_INST_CTRL, &DSettingHotkey::OnInstModifier)
  ON_BN_CLICKED(IDC_HK_INST_ALT, &DSettingHotkey::OnInstModifier)
  ON_BN_CLICKED(IDC_HK_INST_SHIFT, &DSettingHotkey::OnInstModifier)
  ON_BN_CLICKED(IDC_HK_INST_WIN, &DSettingHotkey::OnInstModifier)
  ON_BN_CLICKED(IDC_HK_NOTE_CTRL, &DSettingHotkey::OnNoteModifier)
  ON_BN_CLICKED(IDC_HK_NOTE_ALT, &DSettingHotkey::OnNoteModifier)
  ON_BN_CLICKED(IDC_HK_NOTE_SHIFT, &DSettingHotkey::OnNoteModifier)
  ON_BN_CLICKED(IDC_HK_NOTE_WIN, &DSettingHotkey::OnNoteModifier)
  ON_CBN_SELCHANGE(IDC_HK_INST_NAME, &DSettingHotkey::OnInstNameChosen)
  ON_CBN_SELCHANGE(IDC_HK_NOTE_NAME, &DSettingHotkey::OnNoteNameChosen)
  ON_BN_CLICKED(IDC_HK_INST_RESET, &DSettingHotkey::OnInstReset)
  ON_BN_CLICKED(IDC_HK_NOTE_RESET, &DSettingHotkey::OnNoteReset)
  ON_CBN_SETFOCUS(IDC_HK_INST_NAME, &DSettingHotkey::OnInstFocus)
  ON_CBN_SETFOCUS(IDC_HK_NOTE_NAME, &DSettingHotkey::OnNoteFocus)
  ON_CBN_KILLFOCUS(IDC_HK_INST_NAME, &DSettingHotkey::OnNameBoxFocusLost)
  ON_CBN_KILLFOCUS(IDC_HK_NOTE_NAME, &DSettingHotkey::OnNameBoxFocusLost)
END_MESSAGE_MAP()

// A row's controls, its setting and its log text.
struct DSettingHotkey::Row {
  int label;
  int modifiers[4];  // Ctrl, Shift, Alt, Win: bits 0 to 3
  int name;
  int reset;
  const wchar_t* key;
  bool instant;  // row 1, logged as "Inst", else "Note"
};

namespace {

constexpr wchar_t kSection[] = L"Hotkeys";
// The board lays itself out again and applies the hot-key setting.
constexpr UINT kApplyHotkeysCommand = 32772;

CString text(const wchar_t* key) { return platform_windows::GetText(L"HotkeysSetting", key); }

}  // namespace

// Row 1 leaves instant annotation, row 2 closes a note.
static const DSettingHotkey::Row kRows[2] = {
    {IDC_HK_INST_LABEL, {IDC_HK_INST_CTRL, IDC_HK_INST_SHIFT, IDC_HK_INST_ALT, IDC_HK_INST_WIN}, IDC_HK_INST_NAME,
     IDC_HK_INST_RESET, L"InstMode_Exit", true},
    {IDC_HK_NOTE_LABEL, {IDC_HK_NOTE_CTRL, IDC_HK_NOTE_SHIFT, IDC_HK_NOTE_ALT, IDC_HK_NOTE_WIN}, IDC_HK_NOTE_NAME,
     IDC_HK_NOTE_RESET, L"Note_Exit", false},
};

DSettingHotkey::DSettingHotkey(SettingsOwner* owner, CProfile* profile)
    : DSettingPage(IDD_SETTING_HOTKEYS, 2, owner), profile_(profile) {}

BOOL DSettingHotkey::OnInitDialog() {
  DSettingPage::OnInitDialog();
  instName_.SubclassDlgItem(IDC_HK_INST_NAME, this);
  noteName_.SubclassDlgItem(IDC_HK_NOTE_NAME, this);
  int32_t count = 0;
  // Both boxes offer the same names. saveRow() reads the chosen text back and not its index, so
  // the order of the list carries no meaning.
  const KeyName* names = listedKeyNames(&count);
  for (int32_t i = 0; i < count; ++i) {
    instName_.AddString(names[i].name);
    noteName_.AddString(names[i].name);
  }
  return TRUE;
}

void DSettingHotkey::refresh() {
  applyTexts();
  const HWND page = GetSafeHwnd();
  // A missing value counts as on, here and in OnUseHotkeys(), so the two defaults have to stay the
  // same.
  const bool use = profile_->GetProfileInt(CString(kSection), CString(L"Use"), 1) != 0;
  ::CheckDlgButton(page, IDC_HK_USE, use ? BST_CHECKED : BST_UNCHECKED);
  // In each row the list selection is cleared before the name is set, because clearing it also
  // empties the edit line. It has to be cleared at all because saveRow() prefers a selected item
  // to the edit text.
  for (const Row& row : kRows) {
    const uint32_t value = profile_->GetProfileInt(CString(kSection), CString(row.key), static_cast<int>(kDefaultHotkey));
    ::ShowWindow(::GetDlgItem(page, row.reset), resetVisible(value) ? SW_SHOW : SW_HIDE);
    const uint32_t modifiers = hotkeyModifiers(value);
    // Modifiers of 5, binary 0101, tick bits 0 and 2, which are Ctrl and Alt, and untick Shift and
    // Win.
    for (int bit = 0; bit < 4; ++bit) {
      ::CheckDlgButton(page, row.modifiers[bit], (modifiers >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    ::SendDlgItemMessageW(page, row.name, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SetDlgItemTextW(page, row.name, keyNameFromCode(static_cast<uint8_t>(value & 0xFF)).c_str());
  }
  // The rows keep showing their stored keys while the hot keys are off; they are only greyed.
  enableRows(use);
}

void DSettingHotkey::applyTexts() {
  applyReadingOrder(true);
  SetDlgItemText(IDC_HK_USE, text(L"SHK_HOTKEYS").GetString());
  SetDlgItemText(IDC_HK_INST_LABEL, text(L"SHK_ESCIT").GetString());
  SetDlgItemText(IDC_HK_NOTE_LABEL, text(L"SHK_ESCNT").GetString());
  SetDlgItemText(IDC_HK_INST_RESET, text(L"SHK_RESET").GetString());
  SetDlgItemText(IDC_HK_NOTE_RESET, text(L"SHK_RESET").GetString());
}

void DSettingHotkey::enableRows(bool on) {
  const HWND page = GetSafeHwnd();
  for (const Row& row : kRows) {
    // The box that turns the hot keys on and off is not in this list, so it stays usable when the
    // rows are disabled.
    for (int id : {row.label, row.modifiers[0], row.modifiers[1], row.modifiers[2], row.modifiers[3], row.name, row.reset}) {
      ::EnableWindow(::GetDlgItem(page, id), on);
    }
  }
}

void DSettingHotkey::OnUseHotkeys() {
  // The new state is the opposite of the stored one, not the box's own. With nothing stored the
  // hot keys count as on, so the first click stores 0.
  const bool use = profile_->GetProfileInt(CString(kSection), CString(L"Use"), 1) == 0;
  profile_->WriteProfileInt(CString(kSection), CString(L"Use"), use ? 1 : 0);
  ::CheckDlgButton(GetSafeHwnd(), IDC_HK_USE, use ? BST_CHECKED : BST_UNCHECKED);
  // The profile is written before the command is posted, so the board finds the new setting when
  // it handles the message.
  if (HWND board = owner_ ? owner_->boardWindow() : nullptr) ::PostMessageW(board, WM_COMMAND, kApplyHotkeysCommand, 0);
  enableRows(use);
}

// Turns the row's controls into one value, shows or hides the reset button by it, and stores it.
// The controls are the only source, so a caller must set them before calling.
void DSettingHotkey::saveRow(const Row& row) {
  const HWND page = GetSafeHwnd();
  const HWND box = ::GetDlgItem(page, row.name);
  std::wstring name;
  // During CBN_SELCHANGE the edit line can still hold the previous text, so a selected item is
  // read from the list itself. With no selection, as after a captured key or a reset, the name
  // comes from the edit line.
  const LRESULT selected = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (selected != CB_ERR) {
    const LRESULT length = ::SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    if (length > 0) {
      // CB_GETLBTEXT also writes a terminator: for "F5" the length is 2, the buffer is made 3
      // characters long and then cut back to 2.
      name.resize(static_cast<size_t>(length) + 1);
      ::SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(name.data()));
      name.resize(static_cast<size_t>(length));
    }
  } else {
    // The one extra character is again for the terminator. The second resize uses the count really
    // copied, so an empty box gives an empty name.
    name.resize(static_cast<size_t>(::GetWindowTextLengthW(box)) + 1);
    name.resize(static_cast<size_t>(::GetWindowTextW(box, name.data(), static_cast<int>(name.size()))));
  }
  uint32_t modifiers = 0;
  // Ctrl and Shift ticked give 1 | 2 = 3, the reverse of the loop in refresh().
  for (int bit = 0; bit < 4; ++bit) {
    if (::IsDlgButtonChecked(page, row.modifiers[bit]) == BST_CHECKED) modifiers |= 1u << bit;
  }
  const uint32_t value = hotkeyValue(modifiers, keyCodeFromName(name));
  ::ShowWindow(::GetDlgItem(page, row.reset), resetVisible(value) ? SW_SHOW : SW_HIDE);
  if (row.instant) {
    quillora::logInfo(QX_HERE, "SettingHotkey", "Inst: %x", static_cast<unsigned>(value));
  } else {
    quillora::logInfo(QX_HERE, "SettingHotkey", "Note: %x", static_cast<unsigned>(value));
  }
  profile_->WriteProfileInt(CString(kSection), CString(row.key), static_cast<int>(value));
}

void DSettingHotkey::resetRow(const Row& row) {
  const HWND page = GetSafeHwnd();
  // Ticking boxes by message sends no click notice, so the value is not saved four times on the
  // way; the single saveRow() at the end stores the finished state.
  for (int id : row.modifiers) ::CheckDlgButton(page, id, BST_UNCHECKED);
  ::SendDlgItemMessageW(page, row.name, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::SetDlgItemTextW(page, row.name, L"ESC");
  ::SetFocus(::GetDlgItem(page, IDC_HK_USE));
  // Runs after the focus has moved to the on/off box, because it can hide the reset button that
  // was just clicked, and a hidden control should not keep the focus.
  saveRow(row);
}

// One handler serves all four modifier boxes of a row, since saveRow() reads all four whichever
// was clicked.
void DSettingHotkey::OnInstModifier() { saveRow(kRows[0]); }
void DSettingHotkey::OnNoteModifier() { saveRow(kRows[1]); }
void DSettingHotkey::OnInstNameChosen() { saveRow(kRows[0]); }
void DSettingHotkey::OnNoteNameChosen() { saveRow(kRows[1]); }
void DSettingHotkey::OnInstReset() { resetRow(kRows[0]); }
void DSettingHotkey::OnNoteReset() { resetRow(kRows[1]); }
void DSettingHotkey::OnInstFocus() { focusedBox_ = IDC_HK_INST_NAME; }
void DSettingHotkey::OnNoteFocus() { focusedBox_ = IDC_HK_NOTE_NAME; }
// When the focus goes straight from one name box to the other, the loss is reported before the
// gain, so the new box's id is the one that stays.
void DSettingHotkey::OnNameBoxFocusLost() { focusedBox_ = 0; }

BOOL DSettingHotkey::PreTranslateMessage(MSG* msg) {
  // System keys (Alt held) are left to the dialog: they move the focus by mnemonics.
  const bool plainKey = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP;
  if (plainKey && focusedBox_ != 0 && GetSafeHwnd()) {
    const HWND box = ::GetDlgItem(GetSafeHwnd(), focusedBox_);
    // In a combo box with an edit line the focus lies in the inner edit control, so the message's
    // window is usually a child of the box.
    if (msg->hwnd == box || ::IsChild(box, msg->hwnd)) {
      captureKey(focusedBox_ == IDC_HK_INST_NAME ? kRows[0] : kRows[1], msg->message, static_cast<uint32_t>(msg->wParam));
      // The message ends here, so the edit line does not also type the character, and keys such as
      // Tab are captured instead of moving the focus.
      return TRUE;
    }
  }
  return DSettingPage::PreTranslateMessage(msg);
}

void DSettingHotkey::captureKey(const Row& row, UINT message, uint32_t vk) {
  const HWND page = GetSafeHwnd();
  if (message == WM_KEYDOWN) {
    // A key press replaces the whole set of modifier ticks with step.boxes; bits that are not set
    // there are unticked.
    const CaptureStep step = captureKeyDown(&heldModifiers, vk);
    for (int bit = 0; bit < 4; ++bit) {
      ::CheckDlgButton(page, row.modifiers[bit], (step.boxes >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    if (step.keyTaken) {
      ::SendDlgItemMessageW(page, row.name, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      const std::wstring name = keyNameFromCode(static_cast<uint8_t>(vk));
      ::SetDlgItemTextW(page, row.name, name.c_str());
      // The caret after the name, not over its first letter.
      const WORD end = static_cast<WORD>(name.size());
      ::SendDlgItemMessageW(page, row.name, CB_SETEDITSEL, 0, MAKELPARAM(end, end));
    }
    // Last, because saveRow() reads the ticks and the name set above.
    if (step.save) saveRow(row);
    return;
  }
  // A release changes only the boxes named in untick and tick and leaves the others as they are.
  // An untick of 1 clears Ctrl alone, and a bit in both masks ends up ticked.
  const CaptureStep step = captureKeyUp(&heldModifiers, vk);
  for (int bit = 0; bit < 4; ++bit) {
    if ((step.untick >> bit) & 1) ::CheckDlgButton(page, row.modifiers[bit], BST_UNCHECKED);
    if ((step.tick >> bit) & 1) ::CheckDlgButton(page, row.modifiers[bit], BST_CHECKED);
  }
  if (step.save) saveRow(row);
}

int32_t DSettingHotkey::layOut(int32_t b, int32_t clientWidth) {
  const HotkeysPageLayout layout = hotkeysPageLayout(b, clientWidth);
  placeControl(IDC_HK_USE, layout.use.left, layout.use.top, layout.use.right, layout.use.bottom);
  for (int i = 0; i < 2; ++i) {
    const Row& row = kRows[i];
    const HotkeyRowLayout& at = layout.rows[i];
    placeControl(row.label, at.label.left, at.label.top, at.label.right, at.label.bottom);
    // The layout's order is Ctrl, Alt, Shift, Win; the row's is by modifier bit.
    const int byPlace[4] = {row.modifiers[0], row.modifiers[2], row.modifiers[1], row.modifiers[3]};
    for (int m = 0; m < 4; ++m) {
      const PageRect& r = at.modifiers[m];
      placeControl(byPlace[m], r.left, r.top, r.right, r.bottom);
    }
    // A drop-down box's height is its list's: room for the items below the edit line.
    placeControl(row.name, at.name.left, at.name.top, at.name.right, at.name.top + 12 * b);
    placeControl(row.reset, at.reset.left, at.reset.top, at.reset.right, at.reset.bottom);
  }
  // OnSetFont() in the base takes this as the page's height when it is above zero.
  return layout.height;
}

}  // namespace main::setting
