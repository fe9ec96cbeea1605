// Mouse and keyboard input sent through the system's input queue, so that hooks, capture
// and the windows under the pointer see it as they see a user's. For tests and the
// scripted user only.
#pragma once

#include <windows.h>

#include <initializer_list>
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

}  // namespace testsupport
}  // namespace platform_windows
