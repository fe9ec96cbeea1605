// Dialog data exchange: DoDataExchange lists, control by control, which member a control
// shows (DDX_...) and which rule its value must keep (DDV_...); UpdateData runs the list
// one way or the other. The first failure ends the exchange: the user is told why
// through the application's prompts, the control gets the focus, and every later entry
// does nothing (UpdateData returns FALSE).
#pragma once

#include <windows.h>

#include "classlib/CString.h"

class CWnd;

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate);
  CDataExchange(const CDataExchange&) = delete;
  CDataExchange& operator=(const CDataExchange&) = delete;

  // The control for the next entry, or null: then the exchange has failed (the dialog
  // has no such control) or had failed already.
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Tells the user (when text is given) and ends the exchange as failed; the focus goes
  // to the last prepared control, an edit's text selected.
  void Fail(LPCWSTR text = nullptr);
  BOOL failed() const { return failed_; }

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;          // not owned

 private:
  HWND lastControl_ = nullptr;  // not owned
  bool lastIsEdit_ = false;
  bool failed_ = false;
};

// Binds the control object to the dialog's control (SubclassDlgItem), once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// A check box: 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A group of radio buttons starting at id (the first of its group): the index of the
// checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// A decimal integer; text that is not one (or does not fit 32 bits) fails the exchange.
void DDX_Text(CDataExchange* dx, int id, int& value);
// When saving: fails the exchange unless minValue <= value <= maxValue.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
