// What the socket adapters share: SocketAddress to and from sockaddr_in, and on Windows
// the process's one Winsock start.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <netinet/in.h>
#endif

#include <cstdint>
#include <cstring>

#include "os/SocketAddress.h"

namespace quillora::os {

static_assert(sizeof(sockaddr_in) == sizeof(SocketAddress), "sockaddr_in is 16 bytes");
static_assert(AF_INET == SocketAddress::kFamilyInet, "AF_INET");

inline sockaddr_in toNative(const SocketAddress& a) {
  sockaddr_in s;
  std::memcpy(&s, &a, sizeof s);
  return s;
}

inline SocketAddress fromNative(const sockaddr_in& s) {
  SocketAddress a;
  std::memcpy(static_cast<void*>(&a), &s, sizeof a);
  return a;
}

#ifdef _WIN32
// Winsock is started on the first socket and cleaned up when the process ends.
bool winsockStarted();

// The adapters keep sockets and event handles as intptr_t (-1: none).
inline SOCKET native(intptr_t s) { return static_cast<SOCKET>(s); }
inline HANDLE handle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
inline void closeHandle(intptr_t& h) {
  if (h != -1 && h != 0) CloseHandle(handle(h));
  h = -1;
}
#endif

}  // namespace quillora::os
