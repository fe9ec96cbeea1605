/*
 * Builds a fresh snapshot of the desktop on each call: the bounds come from the system metrics,
 * and the enumeration's callback appends the monitors to the same layout.
 */
#include "record/screen/DisplayLayout.h"

namespace quillora::record {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXW info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<DisplayLayout*>(data)->monitors.push_back({info.rcMonitor, info.szDevice});
  }
  // Going on after a failed query leaves out just that monitor; FALSE would end the enumeration.
  return TRUE;
}

}  // namespace

DisplayLayout currentDisplayLayout() {
  DisplayLayout layout;
  layout.virtualScreen.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  layout.virtualScreen.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  layout.virtualScreen.right = layout.virtualScreen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  layout.virtualScreen.bottom = layout.virtualScreen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&layout));
  return layout;
}

}  // namespace quillora::record
