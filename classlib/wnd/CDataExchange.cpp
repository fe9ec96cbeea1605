/*
 * Moves values between a dialog's controls and variables, one entry at a time, in the direction
 * given by m_bSaveAndValidate. Each DDX function first obtains its control through PrepareCtrl or
 * PrepareEditCtrl, which also remember it as the place for the focus if the entry fails. Fail sets
 * a flag that makes later prepare calls return null, so the remaining entries fall through. A DDV
 * check has to follow the DDX call of its own control, because it reports against the last one
 * prepared.
 */
#include "classlib/wnd/CDataExchange.h"

#include <climits>
#include <cwchar>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/UserPrompts.h"

namespace {

// The control itself is asked, so the test does not depend on its window class name.
bool isRadioButton(HWND control) { return (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

// Strict decimal: optional blanks around, an optional sign, digits, within 32 bits.
bool parseInt(const wchar_t* text, int* out) {
  while (*text == L' ') ++text;
  bool negative = false;
  if (*text == L'-' || *text == L'+') negative = *text++ == L'-';
  if (*text < L'0' || *text > L'9') return false;
  long long value = 0;
  for (; *text >= L'0' && *text <= L'9'; ++text) {
    value = value * 10 + (*text - L'0');
    // Stopping here keeps long digit strings from overflowing. 2147483648 may pass because it is
    // valid after a minus sign; without one, the range check below rejects it.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  while (*text == L' ') ++text;
  if (*text) return false;
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
  if (failed_) return nullptr;
  const HWND control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
  if (!control) {
    AfxTraceError(AFX_HERE, L"data exchange: the dialog has no control %d", id);
    failed_ = true;
    return nullptr;
  }
  lastControl_ = control;
  lastIsEdit_ = false;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  const HWND control = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag for every control it finds.
  lastIsEdit_ = control != nullptr;
  return control;
}

void CDataExchange::Fail(LPCWSTR text) {
  if (failed_) return;
  // Set before the prompt, so that another Fail arriving while it is shown returns at once.
  failed_ = true;
  if (text)
    AfxGetPrompts().messageBox(m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr, text, nullptr,
                               MB_OK | MB_ICONEXCLAMATION);
  if (lastControl_) {
    SetFocus(lastControl_);
    if (lastIsEdit_) SendMessageW(lastControl_, EM_SETSEL, 0, -1);
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // UpdateData can run many times, but binding happens only on the first pass.
  if (control.GetSafeHwnd()) return;
  const HWND item = dx->PrepareCtrl(id);
  if (item && !control.SubclassWindow(item)) {
    AfxTraceError(AFX_HERE, L"data exchange: control %d cannot be bound", id);
    dx->Fail();
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  const HWND control = dx->PrepareCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
  } else {
    SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  const HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND control = first; control; control = GetWindow(control, GW_HWNDNEXT)) {
    // The first button is exempt because it normally carries WS_GROUP itself; the next control
    // with that style starts another group.
    if (control != first && (GetWindowLongPtrW(control, GWL_STYLE) & WS_GROUP)) break;
    // Other controls in between take no index: radio, label, radio are numbered 0 and 1.
    if (!isRadioButton(control)) continue;
    if (dx->m_bSaveAndValidate) {
      if (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      SendMessageW(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  const HWND control = dx->PrepareEditCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    value = dx->m_pDlgWnd->GetDlgItemText(id);
  } else {
    SetWindowTextW(control, value);
  }
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  const HWND control = dx->PrepareEditCtrl(id);
  if (!control) return;
  if (dx->m_bSaveAndValidate) {
    const CString text = dx->m_pDlgWnd->GetDlgItemText(id);
    // parseInt writes only on success, so a rejected text leaves the member as it was.
    if (!parseInt(text, &value)) dx->Fail(L"Enter an integer.");
  } else {
    wchar_t text[16];
    std::swprintf(text, 16, L"%d", value);
    SetWindowTextW(control, text);
  }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  if (!dx->m_bSaveAndValidate || dx->failed()) return;
  if (value >= minValue && value <= maxValue) return;
  wchar_t text[96];
  std::swprintf(text, 96, L"Enter an integer between %d and %d.", minValue, maxValue);
  dx->Fail(text);
}
