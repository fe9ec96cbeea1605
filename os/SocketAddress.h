// An IPv4 socket address in the 16-byte layout of sockaddr_in (family, port and address
// in network order, eight zero bytes), so that peers are told apart by comparing all 16
// bytes and the Win32 layer can copy it to and from a sockaddr_in unchanged.
#pragma once

#include <cstdint>
#include <cstring>

namespace quillora::os {

struct SocketAddress {
  static constexpr uint16_t kFamilyInet = 2;  // AF_INET on Windows and POSIX alike

  uint16_t family = 0;     // host order, as sockaddr_in keeps it
  uint8_t port[2] = {};    // network order
  uint8_t address[4] = {}; // network order
  uint8_t zero[8] = {};

  // hostAddress and portNumber in host order (0x7F000001 is 127.0.0.1).
  static SocketAddress ipv4(uint32_t hostAddress, uint16_t portNumber) {
    SocketAddress a;
    a.family = kFamilyInet;
    a.port[0] = static_cast<uint8_t>(portNumber >> 8);
    a.port[1] = static_cast<uint8_t>(portNumber);
    a.address[0] = static_cast<uint8_t>(hostAddress >> 24);
    a.address[1] = static_cast<uint8_t>(hostAddress >> 16);
    a.address[2] = static_cast<uint8_t>(hostAddress >> 8);
    a.address[3] = static_cast<uint8_t>(hostAddress);
    return a;
  }
  static SocketAddress loopback(uint16_t portNumber) { return ipv4(0x7F000001u, portNumber); }

  uint16_t portNumber() const { return static_cast<uint16_t>((port[0] << 8) | port[1]); }
  uint32_t hostAddress() const {
    return (static_cast<uint32_t>(address[0]) << 24) | (static_cast<uint32_t>(address[1]) << 16) |
           (static_cast<uint32_t>(address[2]) << 8) | address[3];
  }

  bool operator==(const SocketAddress& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  bool operator!=(const SocketAddress& other) const { return !(*this == other); }
};

static_assert(sizeof(SocketAddress) == 16, "a socket address is the 16 bytes of sockaddr_in");

}  // namespace quillora::os
