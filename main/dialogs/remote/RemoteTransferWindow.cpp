/*
 * Creates the shared frame with its progress child, and brings both to an end. An ending calls
 * endWith, which posts WM_CLOSE; close() then destroys the window, WM_DESTROY takes the child down
 * and calls the subclass, and PostNcDestroy deletes the object, whose destructor tells the owner.
 * When deletion comes first, destroyForDelete runs the same teardown with deleting_ set. Objects
 * must therefore come from new.
 */
#include "main/dialogs/remote/RemoteTransferWindow.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

RemoteTransferWindow::RemoteTransferWindow(int32_t kind) : CommonDlg(kind) {}

RemoteTransferWindow::~RemoteTransferWindow() {
  destroyForDelete();
  if (owner_) owner_->popupDestroyed(this);
}

void RemoteTransferWindow::destroyForDelete() {
  *alive_ = false;
  // Set before DestroyWindow, whose PostNcDestroy would otherwise delete an object already in its
  // destructor.
  deleting_ = true;
  // Its WM_DESTROY joins the painting thread.
  if (m_hWnd) DestroyWindow();
}

SIZE RemoteTransferWindow::sizeOn(const RECT& screen) {
  // The casts drop the fraction: a 1920 x 1080 screen gives 384 by 129, the height from 129.6.
  return {static_cast<LONG>((screen.right - screen.left) * 0.2), static_cast<LONG>((screen.bottom - screen.top) * 0.12)};
}

BOOL RemoteTransferWindow::createWindow(RemoteTransferOwner* owner, const RECT& screen, const wchar_t* windowName,
                                        TransferProgressWnd::Mode mode) {
  owner_ = owner;
  // Stored before CreateEx: WM_CREATE already centres the window on screen_, so the position
  // passed there can be 0, 0.
  screen_ = screen;
  setIcon(platform_windows::loadPngBitmap(kIconPicture).release());
  if (owner_) {
    if (std::function<uint32_t()> clock = owner_->transferClock()) progress_.clock = clock;
  }
  const SIZE size = sizeOn(screen);
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  if (!CreateEx(0, windowClass, windowName, WS_POPUPWINDOW | WS_VISIBLE | WS_DLGFRAME, 0, 0, size.cx, size.cy, nullptr,
                nullptr)) {
    return FALSE;
  }
  // Over the content: the drawn caption keeps the title readable.
  if (!progress_.create(mode, this, contentRect())) {
    // Without the child the window can be closed from its caption.
    quillora::logInfo(QX_HERE, "RemoteTransfer::ProgressWnd", "Creating fail");
  }
  return TRUE;
}

void RemoteTransferWindow::close() {
  if (m_hWnd) {
    DestroyWindow();
  } else if (!deleting_) {
    // No window means no PostNcDestroy, so the object is deleted directly.
    delete this;
  }
}

void RemoteTransferWindow::PostNcDestroy() {
  if (!deleting_) delete this;
}

void RemoteTransferWindow::moveToScreen(const RECT* screen) {
  // Null keeps the last screen; a new one is remembered even while there is no window.
  if (screen) screen_ = *screen;
  if (!m_hWnd) return;
  ShowWindow(SW_SHOWNORMAL);
  centerOn(&screen_, TRUE);
}

void RemoteTransferWindow::updateTexts() {
  if (!m_hWnd) return;
  SetWindowText(titleText());
  paintFrame();
}

void RemoteTransferWindow::updateDpi() {
  CQuilloraWindow::updateDpi();
  centerOn(&screen_, TRUE);
  paintFrame();
}

COLORREF RemoteTransferWindow::getBackgroundColor() { return RGB(0xCC, 0xCC, 0xCC); }

void RemoteTransferWindow::paintClient(CDC* dc, RECT content) {
  // The child covers the client area while it is there.
  if (progress_.GetSafeHwnd()) return;
  dc->FillSolidRect(content, getBackgroundColor());
}

void RemoteTransferWindow::endWith(const CString& notice) {
  if (!notice.IsEmpty() && owner_) owner_->showAdvice(notice, 1, 0, 0);
  // The child's WM_CLOSE must be queued first: while the child exists, WindowProc ignores the
  // window's own. Posting, rather than closing at once, also lets callers use their members after
  // this returns.
  if (progress_.GetSafeHwnd()) progress_.PostMessage(WM_CLOSE);
  if (m_hWnd) PostMessage(WM_CLOSE);
}

void RemoteTransferWindow::onTransferEnd(WPARAM reason) {
  // Other reasons do nothing here; a subclass that expects them handles them in its override.
  if (reason != TransferProgressWnd::kStalled) return;
  quillora::logInfo(QX_HERE, "Remote", "transfer stalled");
  if (owner_) owner_->remoteTransferEnded();
  endWith(platform_windows::GetText(L"Remote", L"NETWORK_ERROR"));
}

LRESULT RemoteTransferWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      updateDpi();
      updateTexts();
      Invalidate(FALSE);
      return result;
    }
    case WM_ERASEBKGND:
      // Reports the background as erased, so the system does not clear it before the painting,
      // which would flicker.
      return 1;
    case WM_CLOSE:
      // The transfer is not the board user's to stop: it ends by itself.
      if (progress_.GetSafeHwnd()) return 0;
      close();
      return 0;
    case WM_DESTROY:
      // The child goes first, so its painting thread has ended before the subclass cleans up.
      progress_.DestroyWindow();
      onWindowDestroyed();
      break;
    case WM_SIZE:
      if (progress_.GetSafeHwnd()) progress_.MoveWindow(contentRect(), TRUE);
      Invalidate(FALSE);
      break;
    case TransferProgressWnd::kEndMessage:
      onTransferEnd(wParam);
      return 0;
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

}  // namespace dialogs
}  // namespace main
