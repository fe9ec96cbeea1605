#include "main/dialogs/settings/PageSeams.h"

#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

namespace main::setting {

std::vector<std::string> systemAddresses() {
  std::vector<std::string> addresses;
  // Winsock counts its users: this start is ours alone, whoever else uses it.
  WSADATA data = {};
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return addresses;
  char name[128] = "";
  if (gethostname(name, sizeof name) == 0) {
    name[sizeof name - 1] = '\0';
    const hostent* entry = gethostbyname(name);
    if (entry && entry->h_addrtype == AF_INET && entry->h_length == sizeof(in_addr)) {
      for (char** address = entry->h_addr_list; address && *address; ++address) {
        in_addr ipv4 = {};
        memcpy(&ipv4, *address, sizeof ipv4);
        if (const char* text = inet_ntoa(ipv4)) addresses.emplace_back(text);
      }
    }
  }
  WSACleanup();
  return addresses;
}

void shellOpenLink(const CString& link) {
  // The link goes to the shell as one target; no command line is built from it.
  ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(link.GetString()), nullptr, nullptr, SW_SHOW);
}

}  // namespace main::setting
