/*
 * Shows a small notice window in place of a mode and pumps its messages until it is closed.
 * runNoticeMode first sets the caption and text, then hands createNoticeWindow to the host. The
 * window comes back through the shared variable made, which is read as soon as the host's setter
 * returns, so the creator has to run within that call. The texts stay in shared variables because
 * the window procedure reads them at each paint.
 */
#include "main/modes/NoticeModeWindow.h"

#include <windows.h>

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

constexpr wchar_t kClassName[] = L"Quillora 3.0 : Mode notice";

// The window's caption and text, set before the host calls the creator.
CString caption;
CString notice;
// Cleared before each hand-over and set only when the window was created; it decides whether the
// message loop runs and what runNoticeMode returns.
HWND made = nullptr;

LRESULT CALLBACK noticeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT rect;
      GetClientRect(window, &rect);
      // Negative amounts shrink the rectangle: a margin of 16 pixels on each side.
      InflateRect(&rect, -16, -16);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      // Centred both ways: the text's own height first, as it wraps.
      RECT text = rect;
      // With DT_CALCRECT nothing is drawn; only text is resized to what the wrapped words need.
      DrawTextW(dc, notice.GetString(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
      const int height = text.bottom - text.top;
      // With 88 pixels of room and a text 32 high, the top moves down by (88 - 32) / 2 = 28. A
      // text taller than the room starts at the top margin.
      if (height < rect.bottom - rect.top) rect.top += (rect.bottom - rect.top - height) / 2;
      DrawTextW(dc, notice.GetString(), -1, &rect, DT_CENTER | DT_WORDBREAK);
      SelectObject(dc, old);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      // Makes GetMessageW return 0, which ends the loop in runNoticeMode.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND createNoticeWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = noticeProc;
  windowClass.hInstance = codeModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  windowClass.lpszClassName = kClassName;
  // The result is not checked: on a second run the class is registered already, and the window is
  // made from it.
  RegisterClassW(&windowClass);
  // Over the board's windows, high on the primary monitor: the window that started the
  // mode (the settings' Remote page) stays in reach below it.
  const int width = 420, height = 160;
  // On a screen of 1920 x 1080 this gives x = 750 and y = 90.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 12;
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kClassName, caption.GetString(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, nullptr, nullptr,
                                codeModule(), nullptr);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  made = window;
  return window;
}

}  // namespace

int32_t runNoticeMode(NoticeMode mode) {
  platform_windows::setLanguageModule(codeModule());
  platform_windows::LoadLanguage(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  caption = mode == NoticeMode::kCastClient ? platform_windows::GetText(L"Cast", L"QXCst")
                                            : platform_windows::GetText(L"RemoteSetting", L"Caption");
  notice = platform_windows::GetText(L"Advices", L"NOTI_NOTBUILT");
  // Needs the caption set above, which is the mode's name in the text.
  notice.Replace(L"$NAME$", caption);
  SharedInterface* host = getHost();
  if (!host) return 0;
  made = nullptr;
  if (mode == NoticeMode::kCastClient) {
    host->setCastWindowCreator(createNoticeWindow, 0, 0, 0);
  } else {
    host->setRemoteWindowCreator(createNoticeWindow);
  }
  quillora::logInfo(QX_HERE, "Quillora3", "mode %d not built: notice window %s", static_cast<int>(mode),
                    made ? "shown" : "not made");
  if (made) {
    MSG message;
    // Stops at WM_QUIT (0) and also at an error (-1).
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The hand-overs come in pairs, also when the host made no window.
  if (mode == NoticeMode::kCastClient) {
    host->setCastWindowCreator(nullptr, 0, 0, 0);
  } else {
    host->setRemoteWindowCreator(nullptr);
  }
  // The window is destroyed by now; the old handle serves only as a flag.
  return made ? 1 : 0;
}

}  // namespace main
