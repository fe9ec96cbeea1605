// The content of a framed dialog (the reader's about, emphasis level, first page number
// and colour picker dialogs): a DIALOGEX template turned into a frameless visible child,
// which a CQuilloraDialog shows below its drawn caption. Enter and Escape in the content
// end the frame. A template that is missing or not a DIALOGEX is refused (traced): the
// content then has no template and the frame does not open. UI thread only.
#pragma once

#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/DialogTemplate.h"

namespace platform_windows {

class CChildDialog : public CDialog {
  DECLARE_DYNAMIC(CChildDialog)

 public:
  // The style bits a child copy loses (popup, caption, system menu, sizing frame,
  // minimize and maximize boxes, modal frame) and gains (child, visible).
  static constexpr DWORD kStyleKept = 0x7F30FF7F;
  static constexpr DWORD kStyleAdded = WS_CHILD | WS_VISIBLE;

  // Copies the RT_DIALOG resource templateId of the resource module with the child
  // style.
  explicit CChildDialog(UINT templateId);

  UINT templateId;               // the dialog resource, a 16-bit id
  DialogTemplate childTemplate;  // the child copy; empty when the template was refused

 protected:
  // End the frame (its IDOK / IDCANCEL).
  void OnOK() override;
  void OnCancel() override;

  LRESULT OnPrint(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

}  // namespace platform_windows
