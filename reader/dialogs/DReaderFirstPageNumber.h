// The number shown for the document's first page (-30 to 4000): an edit, validated when
// it loses the focus or on OK ("Please input only NUMBERS!" for anything but a plain
// decimal number, the previous number put back), and up-down arrows. The caller reads
// value after IDOK. Content of a CQuilloraDialog. UI thread only.
#pragma once

#include "classlib/wnd/CButton.h"
#include "platform_windows/gui/CChildDialog.h"
#include "reader/dialogs/ProportionalLayout.h"

namespace reader {

class DReaderFirstPageNumber : public platform_windows::CChildDialog {
 public:
  explicit DReaderFirstPageNumber(int number);

  int value;  // the number given, then the accepted input

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter in the edit ends through here without the edit losing the focus: the typed
  // text is validated first, and a refused one keeps the dialog open.
  void OnOK() override;
  void OnVScroll(UINT code, UINT position, HWND bar);
  void OnEditKillFocus();
  void OnSize(UINT type, int cx, int cy);

  DECLARE_MESSAGE_MAP()

 private:
  // Takes the edit's text: TRUE when it is a number; else the message, value put back.
  BOOL validateEdit();
  void showValue();

  CButton okButton_;
  ProportionalLayout layout_;
  bool validating_ = false;
};

}  // namespace reader
