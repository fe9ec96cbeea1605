// A server address as the user types it: host, host:port or host:port/anything. The
// port text is read with its base prefix (0x hexadecimal, a leading 0 octal) and must be
// a whole number from 1 to 65535; no port means the cast server's fixed port. A host
// that is a dotted IPv4 address or "localhost" needs no name service; any other name is
// looked up (NameResolution) away from the UI thread.
#pragma once

#include <cstdint>
#include <string>

namespace quillora::cast {

constexpr uint16_t kCastServerPort = 2124;

struct TypedAddress {
  bool ok = false;   // false: empty, a host no name can have, or a bad port
  std::string host;  // blanks trimmed
  uint16_t port = 0;
  std::string path;  // from the first '/' on; the client keeps nothing of it
};

// text in UTF-8.
TypedAddress splitTypedAddress(const std::string& text);

// The host-order IPv4 address of a dotted address or of "localhost" (any case); false
// for anything that needs the name service.
bool literalHostAddress(const std::string& host, uint32_t* address);

}  // namespace quillora::cast
