// Mouse and keyboard input sent through the system's input queue, so that hooks, capture
// and the windows under the pointer see it as they see a user's. For tests and the
// scripted user only.
#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <thread>
#include <vector>

namespace platform_windows {
namespace testsupport {

// Mouse input at a screen pixel, moving the pointer there first: absolute input counts in
// 65536ths of the primary screen.
inline INPUT mouseAt(int x, int y, DWORD flags) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((x * 65536 + width / 2) / width);
  input.mi.dy = static_cast<LONG>((y * 65536 + height / 2) / height);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  return input;
}

// The inputs in one call, so that no other input comes between them; true when the queue
// took them all.
inline bool sendInputs(std::vector<INPUT> inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// A left click at the screen pixel.
inline bool clickAt(int x, int y) {
  return sendInputs({mouseAt(x, y, 0), mouseAt(x, y, MOUSEEVENTF_LEFTDOWN), mouseAt(x, y, MOUSEEVENTF_LEFTUP)});
}

// A button's press and release where the pointer is, without a move.
inline bool clickHere(DWORD down, DWORD up) {
  INPUT press = {}, release = {};
  press.type = release.type = INPUT_MOUSE;
  press.mi.dwFlags = down;
  release.mi.dwFlags = up;
  return sendInputs({press, release});
}

// The keys pressed in order and released in reverse: a chord such as Ctrl+Shift+Alt+F7.
inline bool pressKeys(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (const WORD key : keys) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    inputs.push_back(input);
  }
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *--it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  return sendInputs(inputs);
}

// Another program's window in front, 200x100 at (x, y): made, shown and pumped on a
// thread of its own, so that it is not one of the test thread's windows.
class OtherProgramWindow {
 public:
  OtherProgramWindow(int x, int y, DWORD exStyle) {
    thread_ = std::thread([this, x, y, exStyle] {
      const HWND window = CreateWindowExW(exStyle, L"STATIC", L"other program", WS_POPUP | WS_VISIBLE, x, y, 200, 100,
                                          nullptr, nullptr, nullptr, nullptr);
      window_.store(window);
      SetForegroundWindow(window);
      while (!stop_.load()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
      DestroyWindow(window);
    });
  }
  ~OtherProgramWindow() {
    stop_.store(true);
    thread_.join();
  }
  HWND window() const { return window_.load(); }

 private:
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
}  // namespace platform_windows
