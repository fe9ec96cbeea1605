// A window painted with vertical colour bars for the capture tests, on top of the desktop.
#pragma once

#include <windows.h>

#include <vector>

namespace quillora::record::fake {

class BarsWindow {
 public:
  // colours: COLORREFs, one bar each, equally wide across the window.
  BarsWindow(RECT rect, std::vector<COLORREF> colours);
  ~BarsWindow();
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  std::vector<COLORREF> colours_;
};

}  // namespace quillora::record::fake
