/*
 * Appends one record per monitor whose details can be read.
 */
#include "main/dialogs/settings/DSettingCast.h"

namespace main::setting {

BOOL CALLBACK DSettingCast::CMonitors::MonitorEnumProc(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (list && GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<List*>(list)->Add({info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0, RECT{}});
  }
  // Also after a failed query, since FALSE would end the enumeration.
  return TRUE;
}

}  // namespace main::setting
