// The popups whose windows the board does not have yet (the remote transfers, among
// others): a popup of the right kind that keeps what it was opened with, so that the
// one-popup rule and the callers' hand-over hold meanwhile.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "main/dialogs/CommonDlg.h"

namespace main {

class PlaceholderPopup : public CommonDlg {
 public:
  PlaceholderPopup(int32_t kind, const RECT* screen) : CommonDlg(kind), screen(screen ? *screen : RECT{}) {}
  void moveToScreen(const RECT* to) override {
    if (to) screen = *to;
  }
  void updateTexts() override {}

  RECT screen;
  std::wstring file;           // the archive or document handed over
  bool restore = false;
  int32_t progress = 0;
  // The window a remote transfer's popup would have: gone once the transfer was cancelled
  // (the popup itself stays until the next one opens).
  bool hasWindow = true;
  int32_t page = -1;  // the settings page selected
  void selectPage(int32_t number) override { page = number; }
};

}  // namespace main
