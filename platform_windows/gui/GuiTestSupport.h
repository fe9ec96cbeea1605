// Helpers of the framed-window and control tests: an environment whose time, DPI,
// pointer and left button the test sets, and windows printed into a bitmap (WM_PRINT),
// read back pixel by pixel and saved as PNG files. Test code only.
#pragma once

#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/GuiEnvironment.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {
namespace testsupport {

class TestEnvironment : public GuiEnvironment {
 public:
  uint32_t tick = 100000;   // now()
  UINT dpi = 96;            // every monitor's
  POINT cursor = {0, 0};    // cursorPos()
  bool buttonDown = false;  // leftButtonDown()
  // The window manager's answer; like a failed call, a refusal leaves junk behind.
  bool frameBoundsKnown = false;
  RECT knownFrameBounds = {0, 0, 0, 0};

  uint32_t now() override { return tick; }
  void monitorDpi(HMONITOR, UINT* x, UINT* y) override { *x = *y = dpi; }
  POINT cursorPos() override { return cursor; }
  bool leftButtonDown() override { return buttonDown; }
  BOOL frameBounds(HWND, RECT* bounds) override {
    *bounds = frameBoundsKnown ? knownFrameBounds : RECT{3, 3, 4, 4};
    return frameBoundsKnown ? TRUE : FALSE;
  }
};

// The whole window, frame and children included, printed into out (32 bits, the
// window's size, white where nothing paints).
inline bool renderWindow(HWND window, CVkBitmap& out) {
  RECT r;
  if (!GetWindowRect(window, &r) || !out.create(32, r.right - r.left, r.bottom - r.top)) return false;
  std::memset(out.bits(), 0xFF, static_cast<size_t>(out.stride()) * out.height());
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(out.dc()),
               PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
  GdiFlush();
  return true;
}

// The pixel at (x, y) from the top, as 0xRRGGBB.
inline uint32_t pixelAt(const CVkBitmap& bitmap, int x, int y) {
  return reinterpret_cast<const uint32_t*>(bitmap.row(y))[x] & 0xFFFFFF;
}

// The COLORREF's colour as 0xRRGGBB.
inline uint32_t rgbOf(COLORREF colour) {
  return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// Copies source into target at (x, y).
inline void paste(CVkBitmap& target, const CVkBitmap& source, int x, int y) {
  BitBlt(target.dc(), x, y, source.width(), source.height(), source.dc(), 0, 0, SRCCOPY);
  GdiFlush();
}

// Saves a 32-bit bitmap as PNG through GDI+ (which must be running).
inline bool savePng(const CVkBitmap& bitmap, const wchar_t* path) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") != 0) continue;
    // Rows are stored bottom-up: start at the top row and step backwards.
    Gdiplus::Bitmap image(bitmap.width(), bitmap.height(), -bitmap.stride(), PixelFormat32bppRGB, bitmap.row(0));
    DeleteFileW(path);
    return image.Save(path, &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  return false;
}

// A framed window that paints its windowless controls where the test placed them and
// keeps every WM_COMMAND it receives.
class ControlHost : public CQuilloraWindow {
 public:
  struct Command {
    UINT id;
    UINT code;
    HWND from;
  };
  std::vector<Command> commands;
  // Called as each command arrives (the owner's view at that moment).
  std::function<void(const Command&)> onCommand;

  ~ControlHost() override { DestroyWindow(); }
  // Attaches the control with its id and draws it in rect (client coordinates).
  void place(CxControl& control, int id, const RECT& rect) {
    control.attach(this, id);
    placed_.push_back({&control, rect});
  }
  // Draws a placed control in rect from now on.
  void move(const CxControl& control, const RECT& rect) {
    for (Placed& p : placed_) {
      if (p.control == &control) p.rect = rect;
    }
  }
  void close() override { DestroyWindow(); }
  void paintClient(CDC* dc, RECT content) override {
    dc->FillSolidRect(content, RGB(240, 244, 248));
    for (const Placed& p : placed_) p.control->draw(dc, p.rect.left, p.rect.top, p.rect.right, p.rect.bottom);
  }
  // The commands of one id.
  std::vector<Command> commandsOf(UINT id) const {
    std::vector<Command> found;
    for (const Command& c : commands) {
      if (c.id == id) found.push_back(c);
    }
    return found;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const Command command = {LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)};
    commands.push_back(command);
    if (onCommand) onCommand(command);
    return TRUE;
  }

 private:
  struct Placed {
    CxControl* control;
    RECT rect;
  };
  std::vector<Placed> placed_;
};

// Posted, sent and input messages only: paints and timers are the test's to run, since
// an animation on a clock the test holds still would ask for paints without end.
constexpr UINT kDispatchedMessages = PM_REMOVE | PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;

// Dispatches this thread's queued messages (kDispatchedMessages), through
// PreTranslateMessage as the application's loop does, until done() or the limit (false
// then).
inline bool dispatchUntil(const std::function<bool()>& done, DWORD limitMs = 3000) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, kDispatchedMessages)) {
      if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (done()) return true;
    }
    if (done()) return true;
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE);
  }
}

// Dispatches what is queued now (and what that posts), without waiting.
inline void dispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, kDispatchedMessages)) {
    if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Keeps the engine's traces ("category: text") while it lives.
class LogRecorder {
 public:
  LogRecorder() : previous_(quillora::traceSink()) {
    lines().clear();
    quillora::setTraceSink(&record);
  }
  ~LogRecorder() { quillora::setTraceSink(previous_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<std::string>& all() const { return lines(); }
  bool contains(const std::string& line) const {
    for (const std::string& l : lines()) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
  }
  static void record(const char*, int, int, const char* category, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    lines().push_back(std::string(category) + ": " + text);
  }

  quillora::TraceSink previous_;
};

// While it lives, every window made on this thread fails to be made.
class RefuseWindows {
 public:
  RefuseWindows() : hook_(SetWindowsHookExW(WH_CBT, &refuse, nullptr, GetCurrentThreadId())) {}
  ~RefuseWindows() {
    if (hook_) UnhookWindowsHookEx(hook_);
  }
  RefuseWindows(const RefuseWindows&) = delete;
  RefuseWindows& operator=(const RefuseWindows&) = delete;
  bool ok() const { return hook_ != nullptr; }

 private:
  static LRESULT CALLBACK refuse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_;
};

}  // namespace testsupport
}  // namespace platform_windows
