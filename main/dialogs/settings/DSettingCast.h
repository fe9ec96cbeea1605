// The monitor list the cast client's screen picker fills: one record per monitor in the
// system's enumeration order.
#pragma once

#include <windows.h>

#include "classlib/CArray.h"

namespace main::setting {

class DSettingCast {
 public:
  class CMonitors {
   public:
    struct tagMonitor {
      RECT rect;     // the monitor, virtual-screen coordinates
      int primary;   // 1 for the primary monitor
      RECT drawing;  // left empty for the list's user
    };
    using List = CArray<tagMonitor>;

    // EnumDisplayMonitors callback; list is a List*. Appends the monitor and goes on.
    static BOOL CALLBACK MonitorEnumProc(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM list);
  };
};

}  // namespace main::setting
