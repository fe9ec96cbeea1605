/*
 * Answers the client's questions to Windows with plain API calls, each virtual so that a subclass
 * can replace it.
 */
#include "cast/client/CastClientSystem.h"

namespace cast {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  // A monitor that cannot be read is left out; TRUE keeps the enumeration going.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  reinterpret_cast<std::vector<quillora::cast::ClientMonitor>*>(list)->push_back(
      {r.left, r.top, r.right, r.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

}  // namespace

std::vector<quillora::cast::ClientMonitor> CastClientSystem::monitors() {
  std::vector<quillora::cast::ClientMonitor> list;
  // The callback runs inside this call, so passing the local list's address is enough.
  EnumDisplayMonitors(nullptr, nullptr, &addMonitor, reinterpret_cast<LPARAM>(&list));
  return list;
}

uint32_t CastClientSystem::now() { return GetTickCount(); }

CString CastClientSystem::hostName() {
  wchar_t name[81] = L"";
  DWORD size = 80;
  // A name too long for the buffer fails the call and gives an empty string.
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return CString();
  return CString(name);
}

int CastClientSystem::openSession(quillora::cast::CastClientLink& link, const quillora::os::SocketAddress& server,
                                  const std::string& hello) {
  return link.open(server, hello);
}

CastClientSystem& CastClientSystem::real() {
  static CastClientSystem system;
  return system;
}

}  // namespace cast
