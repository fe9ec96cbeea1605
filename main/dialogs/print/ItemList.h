// A windowless drop-down list its owner can empty: the print window's paper and picture
// sizes, filled anew for every printer or note.
#pragma once

#include "platform_windows/gui/CxComboBox.h"

namespace main {
namespace dialogs {

class ItemList : public platform_windows::CxComboBox {
 public:
  void removeAll() {
    items.clear();
    setCurSel(-1);
  }
};

}  // namespace dialogs
}  // namespace main
