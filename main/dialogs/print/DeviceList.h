// The print window's list of printers (or export formats): each row the name, and in
// print mode a second line with the printer's state from its status word. The list is
// filled anew each time it is pressed, so printers added meanwhile appear. UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform_windows/gui/CxComboBox.h"

namespace main {
namespace dialogs {

class DeviceList : public platform_windows::CxComboBox {
 public:
  // The text of a printer's status word: "Ready", "Offline", "Waiting" or "Error".
  static CString statusText(uint32_t status);

  // print: rows with a status line.
  void setPrintMode(bool print) { print_ = print; }
  // Empties the list and fills it again (printers last-enumerated first, or the two
  // formats); with selectDefault the default printer is selected, else the row showing
  // before keeps its place when it is still there.
  void reload(bool selectDefault);
  // The row's item data: the printer's status word, or the format (0 PNG, 1 JPEG).
  uint32_t itemData(int index) const;

  void onLButtonDown(UINT flags, int x, int y) override;
  void drawContent(HDC dc, float fade, int index, BYTE alpha, COLORREF colour, RECT box) override;

 private:
  bool print_ = true;
  std::vector<uint32_t> data_;
};

}  // namespace dialogs
}  // namespace main
