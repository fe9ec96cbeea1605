/*
 * Keeps one number, value, in step with an edit and an up-down control. Typed text becomes a
 * number only in validateEdit, reached when the edit loses the focus or from OnOK while it still
 * has it. Arrow steps come through OnVScroll, which first makes a focused edit give up the focus
 * so that its text is read. The arrows count from the up-down control's own position, so an
 * accepted number is sent there as well.
 */
#include "reader/dialogs/DReaderFirstPageNumber.h"

#include <commctrl.h>

#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CWinApp.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/DialogInput.h"
#include "reader/dialogs/FrameCaption.h"
#include "reader/dialogs/ReaderDialogIds.h"

namespace reader {

namespace {
const int kLaidOut[] = {IDOK, IDC_FIRST_PAGE_SPIN, IDC_FIRST_PAGE_EDIT, IDC_READER_HINT};
}

BEGIN_MESSAGE_MAP(DReaderFirstPageNumber, platform_windows::CChildDialog)
  ON_WM_VSCROLL()
  ON_WM_SIZE()
  ON_EN_KILLFOCUS(IDC_FIRST_PAGE_EDIT, &DReaderFirstPageNumber::OnEditKillFocus)
END_MESSAGE_MAP()

DReaderFirstPageNumber::DReaderFirstPageNumber(int number) : CChildDialog(IDD_READER_FIRST_PAGE), value(number) {}

void DReaderFirstPageNumber::DoDataExchange(CDataExchange* dx) { DDX_Control(dx, IDOK, okButton_); }

BOOL DReaderFirstPageNumber::OnInitDialog() {
  CChildDialog::OnInitDialog();
  setFrameCaption(m_hWnd, platform_windows::GetText(L"Reader", L"IDS_RD_NUMBEROFSTARTPAGE"));
  SetDlgItemText(IDC_READER_HINT, platform_windows::GetText(L"Reader", L"IDS_RD_STARTPAGENUMBER").GetString());
  showValue();
  // The range goes in before the position, because the control limits a position to the range it
  // has at that moment.
  const HWND spin = GetDlgItem(IDC_FIRST_PAGE_SPIN);
  ::SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(kFirstPageMin), static_cast<LPARAM>(kFirstPageMax));
  ::SendMessageW(spin, UDM_SETPOS32, 0, value);
  layout_.record(m_hWnd, kLaidOut, sizeof kLaidOut / sizeof kLaidOut[0]);
  return TRUE;
}

void DReaderFirstPageNumber::OnVScroll(UINT code, UINT, HWND bar) {
  const HWND spin = GetDlgItem(IDC_FIRST_PAGE_SPIN);
  if (bar != spin || code != SB_THUMBPOSITION) return;
  if (::GetFocus() == GetDlgItem(IDC_FIRST_PAGE_EDIT)) {
    // The typed text first: the focus leaving the edit validates it. The arrow's own
    // step is undone, so the next click counts from the number taken.
    okButton_.SetFocus();
    ::SendMessageW(spin, UDM_SETPOS32, 0, value);
    return;
  }
  value = static_cast<int>(::SendMessageW(spin, UDM_GETPOS32, 0, 0));
  showValue();
}

void DReaderFirstPageNumber::OnEditKillFocus() { validateEdit(); }

void DReaderFirstPageNumber::OnOK() {
  if (::GetFocus() == GetDlgItem(IDC_FIRST_PAGE_EDIT) && !validateEdit()) return;
  CChildDialog::OnOK();
}

// An accepted number is limited to the range while the edit's text stays as typed: 4001 makes
// value 4000 and the edit still shows 4001.
BOOL DReaderFirstPageNumber::validateEdit() {
  // The message box takes the focus from the edit: that second loss is not a new input.
  if (validating_) return TRUE;
  int number = 0;
  if (readFirstPageNumber(GetDlgItemText(IDC_FIRST_PAGE_EDIT).GetString(), &number)) {
    value = number;
    ::SendMessageW(GetDlgItem(IDC_FIRST_PAGE_SPIN), UDM_SETPOS32, 0, value);
    return TRUE;
  }
  validating_ = true;
  showValue();
  AfxMessageBox(platform_windows::GetText(L"Reader", L"IDS_RD_ONLYNUMBER").GetString(), MB_OK);
  validating_ = false;
  return FALSE;
}

void DReaderFirstPageNumber::showValue() {
  // The longest int, -2147483648, takes 11 characters and a terminator, so 16 are enough.
  wchar_t text[16];
  wsprintfW(text, L"%d", value);
  SetDlgItemText(IDC_FIRST_PAGE_EDIT, text);
}

// A size that comes before record has run moves nothing, since the layout has no entries yet.
void DReaderFirstPageNumber::OnSize(UINT, int cx, int cy) { layout_.apply(m_hWnd, cx, cy); }

}  // namespace reader
