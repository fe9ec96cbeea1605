// The display a view lies on: its key for the calibrated palm size and the palm size its
// physical size suggests, read from the monitor's display device and that device's EDID in
// the registry. A display whose EDID cannot be read counts as 90 cm.
#pragma once

#include <windows.h>

#include <string>

namespace main {
namespace view {

struct DisplayOfView {
  bool found = false;  // monitor and display device found: key is set
  std::wstring key;
  float palmSize = 0.0f;
};

DisplayOfView readDisplayOfView(HWND view);

}  // namespace view
}  // namespace main
