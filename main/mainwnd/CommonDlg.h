// The mix-in of every board popup: its kind, and what the main window tells the one
// popup it keeps open.
#pragma once

#include <windows.h>

#include <cstdint>

namespace main {

class CommonDlg {
 public:
  explicit CommonDlg(int32_t kind) : kind_(kind), serial_(++made()) {}
  virtual ~CommonDlg() = default;
  virtual void moveToScreen(const RECT* screen) = 0;
  virtual void updateTexts() = 0;
  // The settings window shows that page; any other popup has none.
  virtual void selectPage(int32_t) {}
  int32_t kind() const { return kind_; }
  // Which popup this is, made how many-th in the process: unlike the address, which the
  // next popup may be given once this one is deleted, never a later popup's.
  uint32_t serial() const { return serial_; }

 private:
  static uint32_t& made() {
    static uint32_t count = 0;  // UI thread only, as the popups
    return count;
  }
  int32_t kind_;
  uint32_t serial_;
};

}  // namespace main
