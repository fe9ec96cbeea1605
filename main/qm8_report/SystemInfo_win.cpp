/*
 * Gathers the computer's facts through Windows calls and appends them as key and value pairs to
 * the report's host list. collectSystemInfo sets the order: program version, Windows version,
 * monitors, tablet service, HID devices. The readers below it collect raw facts, while the wording
 * of the Windows version, monitor and HID values is left to helpers that take those facts as plain
 * records. A fact that cannot be read does not stop the ones after it.
 */
#include "main/qm8_report/SystemInfo.h"

#include <windows.h>
// clang-format off
#include <setupapi.h>
#include <hidsdi.h>
#include <hidpi.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <memory>

#include "main/qm8_report/MonitorPairs.h"

namespace main::qm8_report {

namespace {

// Holds 127 characters and the terminator. The longest text printed here is a version such as
// 65535.65535.65535.65535, which takes 23.
CString printed(const wchar_t* format, ...) {
  wchar_t text[128];
  va_list args;
  va_start(args, format);
  std::vswprintf(text, 128, format, args);
  va_end(args);
  return CString(text);
}

// param is the address of the caller's vector of MonitorFacts. Returning TRUE keeps the
// enumeration going, so a monitor whose facts cannot be read is skipped and the others are still
// listed.
BOOL CALLBACK onMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcMonitor;
    reinterpret_cast<std::vector<MonitorFacts>*>(param)->push_back(
        MonitorFacts{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                     static_cast<int32_t>(r.bottom), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

using GetCaps = NTSTATUS(__stdcall*)(PHIDP_PREPARSED_DATA, PHIDP_CAPS);
using GetAttributes = BOOLEAN(__stdcall*)(HANDLE, PHIDD_ATTRIBUTES);
using GetHidGuid = void(__stdcall*)(LPGUID);
using GetPreparsedData = BOOLEAN(__stdcall*)(HANDLE, PHIDP_PREPARSED_DATA*);
using FreePreparsedData = BOOLEAN(__stdcall*)(PHIDP_PREPARSED_DATA);

// Null when the module does not export the name, so the result has to be checked before it is
// called. F must match the function's real signature and calling convention, which no compiler can
// check here.
template <typename F>
F lookUp(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

VersionRecord readVersionRecord() {
  VersionRecord v;
  OSVERSIONINFOEXW info{};
  // The size tells Windows that this is the extended record; suite mask, product type and service
  // pack come only with it.
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // From Windows 8.1 on, this call reports no newer version than the program's manifest declares
  // support for.
  v.read = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0;
#pragma GCC diagnostic pop
  if (!v.read) return v;
  v.platformId = info.dwPlatformId;
  v.major = info.dwMajorVersion;
  v.minor = info.dwMinorVersion;
  v.build = info.dwBuildNumber;
  v.servicePack = CString(info.szCSDVersion);
  v.suiteMask = info.wSuiteMask;
  v.productType = info.wProductType;
  SYSTEM_INFO system{};
  // The native variant tells the machine's real processor even when a 32-bit program runs on
  // 64-bit Windows.
  GetNativeSystemInfo(&system);
  v.architecture = system.wProcessorArchitecture;
  v.serverR2 = GetSystemMetrics(SM_SERVERR2);
  DWORD product = 0;
  if (GetProductInfo(v.major, v.minor, 0, 0, &product)) v.product = product;
  return v;
}

CString osDescription() { return osDescription(readVersionRecord()); }

CString programVersion() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return CString();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return CString();
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  // fixed points into block and is not freed on its own; it is valid only as long as block lives.
  if (!GetFileVersionInfoW(path, 0, size, block.get()) ||
      !VerQueryValueW(block.get(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
      fixedSize < sizeof(VS_FIXEDFILEINFO)) {
    return CString();
  }
  return printed(L"%d.%d.%d.%d", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                 HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
}

// Walks the service keys in the registry to find the name without regard to case, then asks the
// service manager for the state of the key found. An unknown name, a service that may not be
// opened and any failed call all give 0, the same as a stopped service.
int isServiceRunning(const CString& name) {
  HKEY services = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"system\\currentcontrolset\\services", 0, KEY_READ, &services) !=
      ERROR_SUCCESS) {
    return 0;
  }
  SC_HANDLE manager = OpenSCManagerW(nullptr, L"ServicesActive", SC_MANAGER_CONNECT);
  if (!manager) {
    RegCloseKey(services);
    return 0;
  }
  const std::wstring wanted = name.toWide();
  int running = 0;
  for (DWORD i = 0; !running; ++i) {
    wchar_t key[261] = {};
    // The call overwrites this with the length of the name it found, so it has to be set back to
    // the full size in every round.
    DWORD keyLength = 261;
    const LONG result = RegEnumKeyExW(services, i, key, &keyLength, nullptr, nullptr, nullptr, nullptr);
    // A name too long for the buffer is passed over; any other error, including the normal end of
    // the list, ends the search.
    if (result == ERROR_MORE_DATA) continue;
    if (result != ERROR_SUCCESS) break;
    if (_wcsicmp(key, wanted.c_str()) != 0) continue;
    SC_HANDLE service = OpenServiceW(manager, key, SERVICE_QUERY_STATUS);
    if (!service) continue;
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status), sizeof status,
                             &needed) &&
        status.dwCurrentState == SERVICE_RUNNING) {
      running = 1;
    }
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  RegCloseKey(services);
  return running;
}

// Loads hid.dll at run time and visits each present HID interface. A device that fails at some
// step is left out and the walk goes on. False means only that the library or one of its functions
// is missing; when the device list itself cannot be had, the result is true and out is unchanged.
bool listHidInterfaces(std::vector<HidInterfaceFacts>& out) {
  HMODULE hid = LoadLibraryW(L"hid.dll");
  if (!hid) return false;
  const auto getCaps = lookUp<GetCaps>(hid, "HidP_GetCaps");
  const auto getAttributes = lookUp<GetAttributes>(hid, "HidD_GetAttributes");
  const auto getHidGuid = lookUp<GetHidGuid>(hid, "HidD_GetHidGuid");
  const auto getPreparsed = lookUp<GetPreparsedData>(hid, "HidD_GetPreparsedData");
  const auto freePreparsed = lookUp<FreePreparsedData>(hid, "HidD_FreePreparsedData");
  if (!getCaps || !getAttributes || !getHidGuid || !getPreparsed || !freePreparsed) {
    FreeLibrary(hid);
    return false;
  }
  GUID hidGuid{};
  getHidGuid(&hidGuid);
  HDEVINFO set =
      SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_ALLCLASSES | DIGCF_PRESENT);
  if (set != INVALID_HANDLE_VALUE) {
    SP_DEVICE_INTERFACE_DATA face{};
    face.cbSize = sizeof face;
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &hidGuid, i, &face); ++i) {
      DWORD needed = 0;
      // This first call is expected to fail, having no buffer; it serves to learn the needed
      // bytes. The buffer is then rounded up to whole 8-byte words: 170 bytes give 170 / 8 + 1 =
      // 22 words, or 176 bytes.
      SetupDiGetDeviceInterfaceDetailW(set, &face, nullptr, 0, &needed, nullptr);
      if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
      // Aligned for the record, whose size field is the record's own size (not the buffer's).
      std::unique_ptr<uint64_t[]> buffer(new uint64_t[needed / sizeof(uint64_t) + 1]());
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.get());
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      SP_DEVINFO_DATA device{};
      device.cbSize = sizeof device;
      if (!SetupDiGetDeviceInterfaceDetailW(set, &face, detail, needed, nullptr, &device)) continue;
      // Opened with no read or write access, which suffices for these queries and also works for
      // mice and keyboards, which Windows keeps open for itself.
      HANDLE file =
          CreateFileW(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      PHIDP_PREPARSED_DATA preparsed = nullptr;
      HIDD_ATTRIBUTES attributes{};
      attributes.Size = sizeof attributes;
      HIDP_CAPS caps{};
      if (getPreparsed(file, &preparsed)) {
        if (getAttributes(file, &attributes) && getCaps(preparsed, &caps) == HIDP_STATUS_SUCCESS) {
          HidInterfaceFacts facts;
          facts.vendorId = attributes.VendorID;
          facts.productId = attributes.ProductID;
          facts.usagePage = caps.UsagePage;
          facts.usage = caps.Usage;
          // Stays 0 when the property cannot be read, and 0 is also a valid state, so
          // installStateRead has to be consulted first.
          DWORD state = 0;
          facts.installStateRead =
              SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_INSTALL_STATE, nullptr,
                                                reinterpret_cast<BYTE*>(&state), sizeof state, nullptr) != 0;
          facts.installState = state;
          out.push_back(facts);
        }
        // Owed whenever getPreparsed succeeded, even if the attributes or capabilities could not
        // be read.
        freePreparsed(preparsed);
      }
      CloseHandle(file);
    }
    SetupDiDestroyDeviceInfoList(set);
  }
  // The looked-up function pointers are invalid from here on, so this has to follow the last use
  // of them.
  FreeLibrary(hid);
  return true;
}

void scanHidDevices(std::vector<_PairRSP>& pairs) {
  std::vector<HidInterfaceFacts> interfaces;
  // An empty list still goes to appendHidPairs, so a machine without HID devices is reported
  // differently from one where the functions are missing.
  if (listHidInterfaces(interfaces)) appendHidPairs(interfaces, pairs);
}

int collectSystemInfo(_CMSensorData* data) {
  if (!data) return 0;
  // Pairs are appended and the list is not emptied first, so a second call on the same data would
  // repeat them all.
  std::vector<_PairRSP>& host = data->host;
  host.push_back(_PairRSP{CString("program_version"), programVersion()});
  host.push_back(_PairRSP{CString("operating_system"), osDescription()});
  std::vector<MonitorFacts> monitors;
  // The enumeration calls onMonitor before it returns, so passing the address of a local vector is
  // sound.
  EnumDisplayMonitors(nullptr, nullptr, onMonitor, reinterpret_cast<LPARAM>(&monitors));
  appendMonitorPairs(monitors, host);
  host.push_back(
      _PairRSP{CString("tablet_input_service"), printed(L"%d", isServiceRunning(CString(L"TabletInputService")))});
  scanHidDevices(host);
  return 1;
}

}  // namespace main::qm8_report
