// The mix-in of every board popup: its kind, and what the main window tells the one
// popup it keeps open.
#pragma once

#include <windows.h>

#include <cstdint>

namespace main {

class CommonDlg {
 public:
  explicit CommonDlg(int32_t kind) : kind_(kind) {}
  virtual ~CommonDlg() = default;
  virtual void moveToScreen(const RECT* screen) = 0;
  virtual void updateTexts() = 0;
  // The settings window shows that page; any other popup has none.
  virtual void selectPage(int32_t) {}
  int32_t kind() const { return kind_; }

 private:
  int32_t kind_;
};

}  // namespace main
