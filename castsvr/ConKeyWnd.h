// The connection key, large, in the bottom right corner of the display the cast server
// covers: a layered window that never takes the focus, fully visible for 28 s after the
// key was last shown and then fading out over 2 s.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "castsvr/CastServerSystem.h"

namespace castsvr {

class ConKeyWnd {
 public:
  static constexpr UINT_PTR kTimer = 330;
  static constexpr UINT kTickMs = 100;
  static constexpr COLORREF kBackground = RGB(1, 92, 21);

  explicit ConKeyWnd(CastServerSystem& system) : system_(system) {}
  ~ConKeyWnd();
  ConKeyWnd(const ConKeyWnd&) = delete;
  ConKeyWnd& operator=(const ConKeyWnd&) = delete;

  // Makes the window over owner's display rectangle; false (traced) when it cannot be made.
  bool create(HWND owner, const RECT& placement);
  bool exists() const { return window_ != nullptr; }
  HWND window() const { return window_; }
  // Shows key (two groups of four with a gap between) fully, from now on.
  void showKey(const std::string& key);
  // Starts the fade at once.
  void fadeNow();
  // A new display rectangle: the window is placed again.
  void setPlacement(const RECT& placement);
  void destroy();

  int32_t opacity() const { return opacity_; }
  SIZE bitmapSize() const { return size_; }
  HBITMAP bitmap() const { return bitmap_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void onTimer();
  void place();
  void releaseBitmap();

  CastServerSystem& system_;
  HWND window_ = nullptr;
  RECT placement_{0, 0, 0, 0};
  uint32_t lastShown_ = 0;
  int32_t opacity_ = 255;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  SIZE size_{0, 0};
};

}  // namespace castsvr
