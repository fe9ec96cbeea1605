/*
 * Shows a small top-most window and turns its start and its closing into commands posted to the
 * owner's window. open registers the class, then makes the object and its window; from there
 * WindowProc handles the messages. Destruction passes through WM_DESTROY, which clears the slot
 * and may post the exit, to PostNcDestroy, which deletes the object. owner_ and slot_ are read
 * until that point, so what they point to must last as long as the window.
 */
#include "cast/client/CastDialogStandIn.h"

#include "cast/client/CCastWnd.h"
#include "cast/client/CastWindowClass.h"
#include "platform_windows/text/LanguageText.h"

namespace cast {

using platform_windows::GetText;

CastDialogStandIn::CastDialogStandIn(bool standby, CCastWnd* owner, CastDialogStandIn** slot)
    : standby_(standby), owner_(owner), slot_(slot) {}

// Top-most, as the key window: over the board's own windows.
CastDialogStandIn* CastDialogStandIn::open(bool standby, CCastWnd* owner, CastDialogStandIn** slot) {
  auto* dialog = new CastDialogStandIn(standby, owner, slot);
  registerCastWindowClass(kClassName);
  const CString windowClass(kClassName);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  // On a 1920 by 1080 screen the window starts at 660, 340. WM_CREATE updates the DPI inside this
  // call, so the window is centred again afterwards.
  if (!dialog->CreateEx(WS_EX_TOPMOST, windowClass, dialog->title().GetString(),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, (screenW - kWidth96) / 2,
                        (screenH - kHeight96) / 2, kWidth96, kHeight96, nullptr, nullptr)) {
    delete dialog;
    return nullptr;
  }
  const RECT screen = {0, 0, screenW, screenH};
  dialog->centerOn(&screen, TRUE);
  return dialog;
}

CString CastDialogStandIn::title() const {
  CString t = GetText(L"Cast", L"QXCst");
  // With the base text "Cast" and a server named "Den" the title is "Cast - Den"; in standby or
  // without a name it stays "Cast".
  if (!standby_ && owner_ && !owner_->serverName().IsEmpty()) t += L" - " + owner_->serverName();
  return t;
}

void CastDialogStandIn::close() {
  // PostNcDestroy deletes the object, so nothing may touch it after this call.
  if (m_hWnd) DestroyWindow();
}

void CastDialogStandIn::closeQuietly() {
  // Both fields are cleared first because WM_DESTROY reads them: standby_ would post kExit, and
  // slot_ would reset the caller's pointer, which the caller now has to reset itself.
  standby_ = false;
  slot_ = nullptr;
  close();
}

void CastDialogStandIn::connect(const quillora::os::SocketAddress& server, const CString& typed) {
  if (!standby_ || !owner_) return;
  owner_->setCastTarget(server, typed);
}

void CastDialogStandIn::onKey(UINT key) {
  // Posted, not sent, so the window is not destroyed while this method is still running.
  if (key == VK_RETURN) PostMessage(WM_COMMAND, kStartId);
  if (key == VK_ESCAPE) PostMessage(WM_CLOSE);
}

void CastDialogStandIn::PostNcDestroy() {
  if (slot_ && *slot_ == this) *slot_ = nullptr;
  delete this;
}

void CastDialogStandIn::paintClient(CDC* dc, RECT content) {
  dc->FillSolidRect(content, RGB(0xFF, 0xF6, 0xD8));
  // Only the title until the real dialog comes: the server lists belong to it.
  const CString line = title();
  RECT r = content;
  InflateRect(&r, -20, -20);
  SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  dc->DrawText(line.GetString(), line.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT CastDialogStandIn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      if (result != -1) updateDpi();
      return result;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == kStartId && !standby_ && owner_ && owner_->window()) {
        ::PostMessageW(owner_->window(), WM_COMMAND, CCastWnd::kDisconnect, 0);
        return 0;
      }
      if (LOWORD(wParam) == CCastWnd::kUpdateTexts) {
        SetWindowText(title().GetString());
        Invalidate(FALSE);
        return 0;
      }
      break;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DESTROY:
      if (slot_ && *slot_ == this) *slot_ = nullptr;
      // Posted here and not in WM_CLOSE, so that it follows any way of destroying a standby
      // window.
      if (standby_ && owner_ && owner_->window()) ::PostMessageW(owner_->window(), WM_COMMAND, CCastWnd::kExit, 0);
      break;
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

}  // namespace cast
