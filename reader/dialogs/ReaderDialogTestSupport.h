// Scripted use of the reader dialogs under Wine: steps played by a thread timer while a
// framed dialog's modal loop runs, input sent through the system's queue, the frame's
// close button found by its hit test, and pictures of the screen saved. Test code only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace reader {
namespace testsupport {

// Steps run one after another from a timer of the thread, so also inside modal loops:
// a step returns true when done, false to be tried again at the next tick. When the
// script runs out of time every framed dialog still open is closed, so a test fails
// instead of hanging.
class ModalScript {
 public:
  using Step = std::function<bool()>;

  explicit ModalScript(std::vector<Step> steps, int ticks = 400) : steps_(std::move(steps)), ticksLeft_(ticks) {
    current() = this;
    timer_ = SetTimer(nullptr, 0, 25, &ModalScript::onTick);
  }
  ~ModalScript() {
    KillTimer(nullptr, timer_);
    current() = nullptr;
  }
  bool finished() const { return next_ == steps_.size(); }
  bool timedOut() const { return timedOut_; }
  // The window closed on time-out; null: the active window.
  HWND watched = nullptr;

 private:
  static ModalScript*& current() {
    static ModalScript* script = nullptr;
    return script;
  }
  static void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* s = current();
    if (!s || s->running_) return;
    s->running_ = true;
    if (s->next_ < s->steps_.size()) {
      if (s->steps_[s->next_]()) ++s->next_;
      if (--s->ticksLeft_ <= 0 && !s->finished()) {
        s->timedOut_ = true;
        s->next_ = s->steps_.size();
        const HWND open = s->watched ? s->watched : GetActiveWindow();
        if (open && IsWindow(open)) PostMessageW(open, WM_CLOSE, 0, 0);
      }
    }
    s->running_ = false;
  }

  std::vector<Step> steps_;
  size_t next_ = 0;
  int ticksLeft_;
  bool timedOut_ = false;
  bool running_ = false;
  UINT_PTR timer_ = 0;
};

// Absolute mouse input at a screen pixel.
inline INPUT mouseAt(int x, int y, DWORD flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((x * 65536 + width / 2) / width);
  input.mi.dy = static_cast<LONG>((y * 65536 + height / 2) / height);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  return input;
}

inline bool sendInputs(std::vector<INPUT> inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

inline bool clickAt(POINT p) {
  return sendInputs({mouseAt(p.x, p.y, 0), mouseAt(p.x, p.y, MOUSEEVENTF_LEFTDOWN), mouseAt(p.x, p.y, MOUSEEVENTF_LEFTUP)});
}

inline bool pressKey(WORD key) {
  INPUT down = {}, up = {};
  down.type = up.type = INPUT_KEYBOARD;
  down.ki.wVk = up.ki.wVk = key;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  return sendInputs({down, up});
}

// The centre of a control, on the screen.
inline POINT centreOf(HWND control) {
  RECT r = {};
  GetWindowRect(control, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A screen point of the framed dialog's drawn close button: the caption is drawn in the
// client area above the content, and the button takes its right end.
inline bool closeButtonPoint(HWND frame, POINT* out) {
  const HWND content = GetWindow(frame, GW_CHILD);
  RECT client, place;
  if (!content || !GetClientRect(frame, &client) || !GetWindowRect(content, &place)) return false;
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&place), 2);
  const int contentTop = place.top;
  if (contentTop <= 4) return false;
  *out = POINT{client.right - contentTop / 2, contentTop / 2};
  return ClientToScreen(frame, out) != FALSE;
}

// The window as it is on the screen, saved as <name>.png in the working folder.
inline bool saveScreenPicture(HWND window, const wchar_t* name) {
  RECT r;
  platform_windows::CVkBitmap shot;
  if (!GetWindowRect(window, &r) || !platform_windows::testsupport::captureScreen(r, shot)) return false;
  return platform_windows::testsupport::savePng(shot, (std::wstring(name) + L".png").c_str());
}

// Lets the windows of the thread handle what is waiting, for about ms.
inline void pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace testsupport
}  // namespace reader
