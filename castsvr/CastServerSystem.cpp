/*
 * Answers the cast server's questions about displays, time and name with direct Win32 calls.
 */
#include "castsvr/CastServerSystem.h"

#include "classlib/CString.h"

namespace castsvr {

namespace {

// The list pointer travels in the LPARAM. A monitor whose data cannot be read is left out, which
// shifts the numbers of those after it; TRUE keeps the enumeration going.
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<Monitor>*>(list)->push_back(
        Monitor{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom,
                (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

}  // namespace

std::vector<Monitor> CastServerSystem::monitors() {
  std::vector<Monitor> list;
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

// Wraps after about 49.7 days, so compare ticks by unsigned subtraction.
uint32_t CastServerSystem::now() { return GetTickCount(); }

BOOL CastServerSystem::updateLayeredWindow(HWND window, POINT position, SIZE size, HDC source, BYTE opacity) {
  POINT origin{0, 0};
  // Without AC_SRC_ALPHA the constant opacity alone decides the blend.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, 0};
  return UpdateLayeredWindow(window, nullptr, &position, &size, source, &origin, 0, &blend, ULW_ALPHA);
}

std::string CastServerSystem::hostName() {
  wchar_t name[81] = {};
  // 80 characters and the terminator; a longer name fails and gives an empty string.
  DWORD size = 81;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return std::string();
  name[80] = 0;
  return CString(name).toUtf8();
}

CastServerSystem& CastServerSystem::real() {
  static CastServerSystem system;
  return system;
}

}  // namespace castsvr
