// The screens as the system has them: the virtual screen and each monitor with its device
// name, in the system's enumeration order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace quillora::record {

struct DisplayMonitor {
  RECT rect = {};
  std::wstring device;  // for CreateDCW
};

struct DisplayLayout {
  RECT virtualScreen = {};
  std::vector<DisplayMonitor> monitors;
};

DisplayLayout currentDisplayLayout();

}  // namespace quillora::record
