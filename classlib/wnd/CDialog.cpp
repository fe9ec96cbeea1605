/*
 * Creates dialogs from templates and runs the modal ones with a message loop of their own. DoModal
 * disables the owner, creates the window through createFrom, and pumps messages until EndDialog
 * sets ended_ or the window goes; it then enables the owner again and destroys the window.
 * EndDialog only records the result and a flag, so the teardown stays in DoModal. Modeless
 * creation shares createFrom but uses the caller's loop, and there EndDialog merely hides the
 * window.
 */
#include "classlib/wnd/CDialog.h"

#include <exception>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CDataExchange.h"
#include "classlib/wnd/CWinApp.h"

namespace {

// The dialog manager's procedure: everything reaches the object through the subclass,
// so the defaults are all it is asked for.
INT_PTR CALLBACK dialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// An exception stops here instead of unwinding through the modal loop, which would skip enabling
// the owner again. Returning FALSE lets the message be dispatched as usual.
BOOL preTranslate(MSG* msg) {
  try {
    if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg);
    return CWnd::WalkPreTranslateTree(nullptr, msg);
  } catch (...) {
    AfxTraceError(AFX_HERE, L"modal loop: PreTranslateMessage threw");
    return FALSE;
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

BOOL CDialog::InitModalIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
  parent_ = parent;
  indirect_ = dialogTemplate;
  return !indirect_.empty();
}

BOOL CDialog::InitModalIndirect(const void* data, size_t size, CWnd* parent) {
  parent_ = parent;
  return indirect_.assign(data, size);
}

INT_PTR CDialog::DoModal() {
  DialogTemplate loaded;
  const DialogTemplate* dialogTemplate = &indirect_;
  // A template given through InitModalIndirect takes precedence over the resource id.
  if (indirect_.empty()) {
    if (!loaded.load(AfxGetResourceHandle(), templateId_)) return -1;
    dialogTemplate = &loaded;
  }
  const HWND owner = modalOwner();
  // An owner that was already disabled, for example by another modal dialog, is left alone here
  // and not enabled afterwards.
  const bool disableOwner = owner && ::IsWindowEnabled(owner);
  if (disableOwner) ::EnableWindow(owner, FALSE);
  // These are set before creation because WM_INITDIALOG arrives during it. If OnInitDialog calls
  // EndDialog, ended_ is already TRUE on return, so the dialog is not shown and the loop exits at
  // once.
  inModalLoop_ = true;
  ended_ = false;
  result_ = -1;
  if (createFrom(*dialogTemplate, owner)) {
    if (!ended_ && !IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
    runModalLoop();
  }
  inModalLoop_ = false;
  // The owner takes the activation back before the dialog goes.
  if (disableOwner) ::EnableWindow(owner, TRUE);
  // The handle is null when creation failed or the window was destroyed while the loop ran.
  if (m_hWnd) {
    if (owner && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DestroyWindow();
  }
  return result_;
}

void CDialog::runModalLoop() {
  while (!ended_ && m_hWnd) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // GetMessageW has consumed the WM_QUIT, so it is posted again with its exit code for the
      // outer loop to end too. Without an EndDialog call, result_ is still -1.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got == -1) {
      AfxTraceLastError(AFX_HERE, GetLastError(), L"GetMessageW");
      return;
    }
    if (!preTranslate(&msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

HWND CDialog::modalOwner() const {
  HWND owner = parent_ ? parent_->GetSafeHwnd() : nullptr;
  if (!owner) {
    CWnd* main = AfxGetMainWnd();
    owner = main ? main->GetSafeHwnd() : nullptr;
  }
  // A child window may be passed as the parent; its top-level window is the one that must be
  // disabled.
  return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  parent_ = parent;
  DialogTemplate loaded;
  if (!loaded.load(AfxGetResourceHandle(), templateId)) return FALSE;
  return createFrom(loaded, parent ? parent->GetSafeHwnd() : nullptr);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialogTemplate, CWnd* parent) {
  parent_ = parent;
  return createFrom(dialogTemplate, parent ? parent->GetSafeHwnd() : nullptr);
}

BOOL CDialog::CreateIndirect(const void* data, size_t size, CWnd* parent) {
  DialogTemplate copy;
  if (!copy.assign(data, size)) return FALSE;
  return CreateIndirect(copy, parent);
}

BOOL CDialog::createFrom(const DialogTemplate& dialogTemplate, HWND owner) {
  if (m_hWnd) {
    AfxTraceError(AFX_HERE, L"CDialog: the object has a window already");
    return FALSE;
  }
  if (dialogTemplate.empty()) {
    AfxTraceError(AFX_HERE, L"CDialog: no template");
    return FALSE;
  }
  LPCWSTR className = dialogTemplate.className();
  HWND hwnd;
  {
    // The inner scope limits the hook to the creation call, so that windows made later are not
    // affected by it.
    CreationHook hook(this, className ? className : L"#32770");
    hwnd = CreateDialogIndirectParamW(AfxGetResourceHandle(), dialogTemplate.get(), owner, &dialogProc, 0);
  }
  if (!hwnd) {
    // Read first, because the cleanup below may overwrite the thread's last error.
    const DWORD error = GetLastError();
    if (m_hWnd) UnsubclassWindow();
    AfxTraceLastError(AFX_HERE, error, L"CreateDialogIndirectParamW");
    return FALSE;
  }
  if (m_hWnd != hwnd) {
    AfxTraceError(AFX_HERE, L"CDialog: the dialog was not bound while it was made");
    if (!SubclassWindow(hwnd)) {
      ::DestroyWindow(hwnd);
      return FALSE;
    }
  }
  return TRUE;
}

void CDialog::EndDialog(int result) {
  result_ = result;
  if (inModalLoop_) {
    ended_ = true;
    // Wakes the loop when this is called outside a message it dispatched.
    if (m_hWnd) PostMessage(WM_NULL);
    return;
  }
  if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.failed();
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages go to IsDialogMessageW; mouse, paint and timer messages return FALSE
  // and are dispatched normally.
  if (!m_hWnd || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // Keys meant for windows outside this dialog are not turned into dialog navigation.
  if (msg->hwnd != m_hWnd && !IsChild(msg->hwnd)) return FALSE;
  return IsDialogMessageW(m_hWnd, msg);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When validation fails the dialog stays open, so the user can correct the control that has the
  // focus.
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    // OnInitDialog's answer is final: the message does not go on to the base class, so its return
    // value decides whether the system sets the focus.
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
