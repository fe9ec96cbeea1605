// What the cast server takes from the system, behind one seam: the display list (Wine
// has a single monitor), the tick its key window fades by, the layered window update
// (GetLayeredWindowAttributes does not report what UpdateLayeredWindow set) and the
// computer's name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "castsvr/DisplayChoice.h"

namespace castsvr {

class CastServerSystem {
 public:
  virtual ~CastServerSystem() = default;
  // The displays in EnumDisplayMonitors order.
  virtual std::vector<Monitor> monitors();
  virtual uint32_t now();
  virtual BOOL updateLayeredWindow(HWND window, POINT position, SIZE size, HDC source, BYTE opacity);
  // The DNS host name, UTF-8, at most 80 characters.
  virtual std::string hostName();

  static CastServerSystem& real();
};

}  // namespace castsvr
