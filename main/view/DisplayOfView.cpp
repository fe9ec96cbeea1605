/*
 * Goes from a window to its monitor, the monitor's display device and that device's registry key,
 * and turns the EDID found there into a palm size. Any step that fails leaves cm at 0 or the EDID
 * empty, and a palm size still results.
 */
#include "main/view/DisplayOfView.h"

#include <cstdint>
#include <vector>

#include "main/view/input/DisplayPalmSize.h"

namespace main {
namespace view {
namespace {

std::vector<uint8_t> readEdid(const std::wstring& key) {
  const std::wstring path = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\" + key + L"\\Device Parameters";
  HKEY parameters = nullptr;
  std::vector<uint8_t> edid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &parameters) != ERROR_SUCCESS) return edid;
  DWORD size = 0;
  // The first query asks only for the size, the second fetches the data; if that fails, size 0
  // empties the buffer, so no zero-filled bytes pass for an EDID.
  if (RegQueryValueExW(parameters, L"EDID", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS && size > 0) {
    edid.resize(size);
    if (RegQueryValueExW(parameters, L"EDID", nullptr, nullptr, edid.data(), &size) != ERROR_SUCCESS) size = 0;
    edid.resize(size);
  }
  RegCloseKey(parameters);
  return edid;
}

}  // namespace

DisplayOfView readDisplayOfView(HWND view) {
  DisplayOfView result;
  int32_t cm = 0;
  RECT rect = {};
  GetWindowRect(view, &rect);
  MONITORINFOEXW monitor = {};
  monitor.cbSize = sizeof monitor;
  HMONITOR handle = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
  DISPLAY_DEVICEW device = {};
  device.cb = sizeof device;
  if (handle != nullptr && GetMonitorInfoW(handle, &monitor) &&
      EnumDisplayDevicesW(monitor.szDevice, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) {
    result.found = true;
    result.key = displayKeyFromDeviceId(device.DeviceID);
    const std::vector<uint8_t> edid = readEdid(result.key);
    cm = displaySizeCm(edid.data(), edid.size());
  }
  result.palmSize = palmSizeForDisplay(cm);
  return result;
}

}  // namespace view
}  // namespace main
