/*
 * Asks for a key under a countdown, then sends it over the client link or ends the session.
 * WM_CREATE attaches the controls, fills in the texts and starts the timer; from then on messages
 * drive everything through WindowProc(). A usable key leaves through onOk(), while Esc, the close
 * box and the countdown's end meet in WM_CLOSE, which stops the session and tells the owner. The
 * object must be created with new, because PostNcDestroy() deletes it, and the caller's slot is
 * cleared when the window goes.
 */
#include "cast/client/DInputKey.h"

#include <string>

#include "cast/client/CCastWnd.h"
#include "cast/client/CastWindowClass.h"
#include "cast/handshake/ClientHandshake.h"
#include "cast/model/ClientSession.h"
#include "platform_windows/text/LanguageText.h"

namespace cast {

using platform_windows::GetText;

namespace {

// The view borrows the string's buffer, so the string must outlive it. The cast relies on wchar_t
// being 16 bits wide, as it is on Windows.
quillora::os::Utf16View viewOf(const CString& text) {
  return quillora::os::Utf16View(reinterpret_cast<const quillora::os::Utf16Char*>(text.GetString()),
                                 static_cast<size_t>(text.GetLength()));
}

}  // namespace

// The countdown starts at construction, not when the window appears. The slot is not filled in
// here, only cleared later.
DInputKey::DInputKey(HWND owner, quillora::cast::CastClientLink& session, int32_t countdownSeconds,
                     CastClientSystem& system, DInputKey** slot)
    : owner_(owner),
      session_(session),
      system_(system),
      startTick_(system.now()),
      countdown_(countdownSeconds),
      slot_(slot) {}

DInputKey::~DInputKey() {
  if (m_hWnd) DestroyWindow();
}

BOOL DInputKey::createWindow() {
  // Top-most: the board's own windows stay above everything else, and the key is
  // typed while the server waits.
  registerCastWindowClass(kClassName);
  const CString windowClass(kClassName);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (!CreateEx(WS_EX_TOPMOST, windowClass, GetText(L"Cast", L"QXCst").GetString(),
                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, (screenW - kWidth96) / 2, (screenH - kHeight96) / 2,
                kWidth96, kHeight96, nullptr, nullptr)) {
    return FALSE;
  }
  const RECT screen = {0, 0, screenW, screenH};
  centerOn(&screen, TRUE);
  return TRUE;
}

// Bypasses WM_CLOSE, so the session is not stopped and the owner gets no message.
void DInputKey::close() {
  if (m_hWnd) DestroyWindow();
}

void DInputKey::PostNcDestroy() {
  // Cleared only while it still points here, so a successor already stored in the slot is kept.
  if (slot_ && *slot_ == this) *slot_ = nullptr;
  delete this;
}

BOOL DInputKey::owns(HWND hwnd) const {
  // The null test matters: without it a null handle would match an editor that is not open.
  return hwnd && (hwnd == m_hWnd || hwnd == key_.editBoxWindow() || hwnd == key_.editControl());
}

void DInputKey::onKey(UINT key) {
  if (key == VK_RETURN) {
    // Taking the focus ends an open edit, which commits what was typed.
    SetFocus();
    // Posted, so that onOk(), which can destroy the window, does not run inside this key handler.
    PostMessage(WM_COMMAND, kOkId);
  } else if (key == VK_ESCAPE) {
    PostMessage(WM_CLOSE);
  }
}

void DInputKey::countdownStep() {
  // Reckoned from the start tick, so late or dropped timer messages do not make the countdown
  // drift.
  const quillora::cast::Countdown c = quillora::cast::countdownAt(startTick_, system_.now(), countdown_);
  if (c.expired) PostMessage(WM_CLOSE);
  // Starts from the template each time, because the replaced text no longer contains $SEC$.
  CString text = template_;
  text.Replace(L"$SEC$", std::to_wstring(c.shown).c_str());
  prompt_.setText(text.GetString());
  Invalidate(FALSE);
}

void DInputKey::updateTexts() {
  SetWindowText(GetText(L"Cast", L"QXCst").GetString());
  const bool rtl = platform_windows::isRightToLeftLanguage();
  const LONG_PTR ex = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, rtl ? (ex | WS_EX_LAYOUTRTL) : (ex & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL)));
  for (platform_windows::CxControl* c : controls()) c->setRightToLeft(rtl ? TRUE : FALSE);
  template_ = GetText(L"Cast", L"KeyInp");
  // Fills the prompt at once from the template just loaded, instead of waiting for the next timer
  // message.
  countdownStep();
  ok_.setText(GetText(L"CommonDlgButton", L"OK").GetString());
  // Windows caches frame data, so a changed style needs SWP_FRAMECHANGED to take effect.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Invalidate(FALSE);
}

void DInputKey::onOk() {
  const std::string packet = quillora::cast::keyPacket(viewOf(key_.getText()));
  // No packet can be made of this text: the window stays open and OK is off until the field
  // reports a change.
  if (packet.empty()) {
    ok_.enable(FALSE);
    return;
  }
  // DestroyWindow() leads to PostNcDestroy(), which deletes this object, so the link is held in a
  // local and no member is touched afterwards.
  quillora::cast::CastClientLink& session = session_;
  // The window goes first: the reply to the key may ask for a new one.
  DestroyWindow();
  session.send(packet.data(), static_cast<int>(packet.size()));
}

void DInputKey::paintClient(CDC* dc, RECT content) {
  const int W = content.right - content.left, H = content.bottom - content.top;
  const int sx = static_cast<int>(dpiX() ? dpiX() : 96), sy = static_cast<int>(dpiY() ? dpiY() : 96);
  // Margins scale with the DPI: 20, 10, 16 and 4 at 96 become 30, 15, 24 and 6 at 144.
  const int M = 20 * sx / 96, m = M / 2, V = 16 * sy / 96, v = V / 4;
  const int B = H - V;
  // White at the top to the warm yellow of the cast windows at the bottom.
  for (int y = 0; y < H; ++y) {
    // Runs from 0 to 255 down the window, and the test avoids dividing by zero at a height of 1.
    // For H = 101, row 50 gives 127 and the colour (255, 247, 213).
    const int t = H > 1 ? y * 255 / (H - 1) : 0;
    const COLORREF c = RGB(255, 255 - (255 - 0xEE) * t / 255, 255 - (255 - 0xAA) * t / 255);
    RECT line = {content.left, content.top + y, content.right, content.top + y + 1};
    dc->FillSolidRect(line, c);
  }
  // Measured once off to the side: the field's height follows its font.
  key_.draw(dc, content.left + M, content.top + B + 1000, content.left + W - M, content.top + B + 1100);
  const int R = key_.measuredHeight > 0 ? key_.measuredHeight : 24;
  const int x0 = content.left, y0 = content.top;
  // The button is four field heights wide and the field gives up that width plus a gap: R = 24
  // leaves 96 for OK and 10 between them at 96 DPI.
  key_.draw(dc, x0 + M, y0 + B - R, x0 + (W - M) - 4 * R - m, y0 + B);
  ok_.draw(dc, x0 + (W - M) - 4 * R, y0 + B - R, x0 + W - M, y0 + B);
  prompt_.draw(dc, x0 + M, y0 + V, x0 + W - M, y0 + B - R - v);
  if (openEditAtPaint_) {
    // Reset before posting, so later paints do not open the editor again.
    openEditAtPaint_ = false;
    PostMessage(WM_APP + 1);  // opened after this paint, once the field has its place
  }
}

LRESULT DInputKey::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      if (result == -1) return result;
      updateDpi();
      prompt_.attach(this, 0);
      prompt_.vAlign = 0;
      key_.attach(this, kKeyId);
      ok_.attach(this, kOkId);
      ok_.hAlign = 0;
      ok_.vAlign = 0;
      ok_.enable(FALSE);
      updateTexts();
      SetTimer(kCountdownTimer, kCountdownMs);
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased; paintClient() fills every row itself, and erasing first
      // would flicker.
      return 1;
    case WM_APP + 1:
      key_.beginEdit();
      return 0;
    case WM_TIMER:
      if (wParam == kCountdownTimer) {
        countdownStep();
        return 0;
      }
      break;
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam), code = HIWORD(wParam);
      // While typing goes on only the button follows; the text is rewritten in its normalized form
      // by the code 0 case below.
      if (id == kKeyId && code == EN_CHANGE) {
        ok_.enable(key_.getText().IsEmpty() ? FALSE : TRUE);
        return 0;
      }
      if (id == kKeyId && code == 0) {
        const quillora::os::Utf16String key = quillora::cast::normalizedKey(viewOf(key_.getText()));
        key_.setText(reinterpret_cast<const wchar_t*>(key.c_str()));
        ok_.enable(key.empty() ? FALSE : TRUE);
        return 0;
      }
      if (id == kOkId) {
        onOk();
        // The object may already be deleted here, so nothing but the return may follow.
        return 0;
      }
      if (id == CCastWnd::kUpdateTexts) {
        updateTexts();
        return 0;
      }
      break;
    }
    case WM_CLOSE: {
      const HWND owner = owner_;
      session_.stop();
      ::PostMessageW(owner, WM_COMMAND, CCastWnd::kBackToStandby, 0);
      DestroyWindow();
      // Returns without the base class, since DestroyWindow() has already deleted the object.
      return 0;
    }
    case WM_DESTROY:
      KillTimer(kCountdownTimer);
      // Cleared already at this point, so nobody finds a half-destroyed window through the slot
      // before PostNcDestroy() runs.
      if (slot_ && *slot_ == this) *slot_ = nullptr;
      break;
    case WM_SIZE:
      Invalidate(FALSE);
      break;
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

}  // namespace cast
