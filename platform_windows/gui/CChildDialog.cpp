/*
 * Restyles a copied dialog template so that it can live inside a frame, forwards OK and Cancel to
 * that frame as WM_COMMAND, and answers WM_PRINT by painting the content and its child controls
 * into the given device context.
 */
#include "platform_windows/gui/CChildDialog.h"

#include "classlib/wnd/CWinApp.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CChildDialog, CDialog)

BEGIN_MESSAGE_MAP(CChildDialog, CDialog)
  ON_MESSAGE(WM_PRINT, &CChildDialog::OnPrint)
END_MESSAGE_MAP()

CChildDialog::CChildDialog(UINT id) : templateId(static_cast<WORD>(id)) {
  if (childTemplate.load(AfxGetResourceHandle(), templateId)) {
    // For example, a popup with caption, system menu and modal frame, 0x80C80080, masks to 0 and
    // becomes 0x50000000: child and visible.
    childTemplate.setStyle((childTemplate.style() & kStyleKept) | kStyleAdded);
  }
}

// The base OnOK is not called: it would end this child alone, while the frame is the dialog that
// has to close.
void CChildDialog::OnOK() {
  if (const HWND frame = GetParent()) ::SendMessageW(frame, WM_COMMAND, IDOK, 0);
}

void CChildDialog::OnCancel() {
  if (const HWND frame = GetParent()) ::SendMessageW(frame, WM_COMMAND, IDCANCEL, 0);
}

LRESULT CChildDialog::OnPrint(WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  if ((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible()) return 0;
  // Background, client area, then children: each paints over the one before.
  if (lParam & PRF_ERASEBKGND) SendMessage(WM_ERASEBKGND, wParam);
  if (lParam & PRF_CLIENT) SendMessage(WM_PRINTCLIENT, wParam, lParam);
  if (lParam & PRF_CHILDREN) printChildren(m_hWnd, dc, lParam);
  return 0;
}

}  // namespace platform_windows
