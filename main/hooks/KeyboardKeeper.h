// The board's holder of the keyboard: a window of its own, shown but clear, that takes the
// keyboard when the window that had it went and no window took it over
// (KeyboardReturn), so that the board's hot keys keep working: under Wine no key reaches
// the keyboard hook while the X server's keyboard is on none of Wine's windows. A window
// that comes up while it holds the keyboard is given it, as Wine gives it to a window that
// comes up while none is in front. It looks at the window in front ten times a second.
// UI thread.
#pragma once

#include <windows.h>

#include <vector>

#include "main/hooks/KeyboardReturn.h"

namespace main {

class KeyboardKeeper {
 public:
  static constexpr UINT_PTR kLookTimer = 1;
  static constexpr UINT kLookPeriodMs = 100;

  KeyboardKeeper();
  ~KeyboardKeeper();  // destroys the window
  KeyboardKeeper(const KeyboardKeeper&) = delete;
  KeyboardKeeper& operator=(const KeyboardKeeper&) = delete;

  // Makes the window and starts looking; FALSE when the window cannot be made.
  BOOL create(HINSTANCE module);
  void destroy();
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void look();
  // While it holds the keyboard: a window that came up since takes it.
  void handOver();

  HWND window_ = nullptr;
  std::vector<HWND> known_;  // the shown windows when it took the keyboard
  HINSTANCE module_ = nullptr;
  hooks::KeyboardReturn return_;
};

}  // namespace main
