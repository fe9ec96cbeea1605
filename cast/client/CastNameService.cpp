/*
 * Asks getaddrinfo for the name, copies one address out of the list it returns and frees that
 * list; Winsock must have been started before the call.
 */
#include "cast/client/CastNameService.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace cast {

bool resolveHostName(const std::string& host, uint32_t* address) {
  ADDRINFOA hints{};
  hints.ai_family = AF_INET;
  ADDRINFOA* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (const ADDRINFOA* at = found; at; at = at->ai_next) {
    if (at->ai_family == AF_INET && at->ai_addr && static_cast<size_t>(at->ai_addrlen) >= sizeof(sockaddr_in)) {
      *address = ntohl(reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr.s_addr);
      ok = true;
      break;
    }
  }
  freeaddrinfo(found);
  return ok;
}

}  // namespace cast
