// A dialog made from a DIALOGEX template: modal (DoModal, with its owner disabled and a
// message loop of its own that passes every message through PreTranslateMessage) or
// modeless (Create, CreateIndirect; as a child when the template has WS_CHILD). The
// window is bound to the object as the dialog manager makes it, so the object sees every
// message from WM_NCCREATE on; WM_INITDIALOG calls OnInitDialog, IDOK and IDCANCEL call
// OnOK and OnCancel, and data moves between members and controls with DoDataExchange
// (UpdateData). A template that is not DIALOGEX is refused.
//
// Extension points: OnInitDialog, OnOK, OnCancel, DoDataExchange, EndDialog and the
// message map. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/DialogTemplate.h"

class CDataExchange;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  // A dialog whose template is given later (InitModalIndirect, CreateIndirect).
  CDialog() = default;
  // A dialog of the RT_DIALOG resource templateId of AfxGetResourceHandle().
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);

  // Runs the dialog modally; EndDialog's result, or -1 when the template is missing or
  // refused or no dialog could be made (or the window went without EndDialog). A
  // WM_QUIT ends the dialog and is posted again for the outer loop.
  virtual INT_PTR DoModal();
  // The template of the next DoModal (copied); FALSE when refused.
  BOOL InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  BOOL InitModalIndirect(const void* data, size_t size, CWnd* parent = nullptr);

  // Modeless dialogs; FALSE (traced) when the template is missing or refused or the
  // dialog could not be made.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
  BOOL CreateIndirect(const void* data, size_t size, CWnd* parent = nullptr);

  // Ends a modal dialog with the result (DoModal returns it); hides a modeless one,
  // which its owner destroys.
  virtual void EndDialog(int result);
  // Moves data from the controls to the members (TRUE) or back (FALSE); FALSE when an
  // exchange failed (the user was told and the control has the focus).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // Dialog keys (Tab, Enter, Escape, arrows) of the dialog and its controls.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  // After the controls exist: UpdateData(FALSE); TRUE lets the system set the focus.
  virtual BOOL OnInitDialog();
  // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  DECLARE_MESSAGE_MAP()

 private:
  BOOL createFrom(const DialogTemplate& dialogTemplate, HWND owner);
  HWND modalOwner() const;
  void runModalLoop();

  UINT templateId_ = 0;
  CWnd* parent_ = nullptr;   // not owned
  DialogTemplate indirect_;  // the template given instead of templateId_
  bool inModalLoop_ = false;
  bool ended_ = false;
  INT_PTR result_ = -1;
};
