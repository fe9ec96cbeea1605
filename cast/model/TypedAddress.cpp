/*
 * Splits typed text into host, port and path, and reads hosts that need no name service. The path
 * is cut off first, then the port, and what remains is the host, so a colon in the path is never
 * taken for a port: "pc:0x50/a:b" gives host pc, port 80 and path "/a:b". The result counts only
 * when ok is set, since a refused text can leave some fields filled.
 */
#include "cast/model/TypedAddress.h"

#include <cstddef>

namespace quillora::cast {

namespace {

constexpr size_t kMaxHostLength = 253;

std::string trimmed(const std::string& s) {
  size_t begin = 0, end = s.size();
  while (begin < end && (s[begin] == ' ' || s[begin] == '\t')) ++begin;
  while (end > begin && (s[end - 1] == ' ' || s[end - 1] == '\t')) --end;
  return s.substr(begin, end - begin);
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base used here, so the caller's digit check refuses the character.
  return 99;
}

// The whole text as a number with its base prefix; false when any character does not
// fit or the value leaves 1..65535 (a port nobody typed is never connected to).
bool readPort(const std::string& text, uint16_t* port) {
  size_t at = 0;
  int base = 10;
  // The prefix picks the base: "0x50" is 80 and "010" is 8, while "08" fails because 8 is no octal
  // digit. A lone "0" stays decimal and is refused below as zero.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    at = 2;
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    at = 1;
  }
  if (at >= text.size()) return false;
  uint32_t value = 0;
  for (; at < text.size(); ++at) {
    const int d = digitValue(text[at]);
    if (d >= base) return false;
    value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    // Checked at every digit, so the value stays far below the 32-bit limit however long the text
    // is.
    if (value > 65535) return false;
  }
  if (value == 0) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

// Letters, digits, '-', '_' and '.' only: anything else cannot be a host name, and is
// never handed to the name service.
bool plausibleHost(const std::string& host) {
  if (host.empty() || host.size() > kMaxHostLength) return false;
  for (const char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

TypedAddress splitTypedAddress(const std::string& text) {
  TypedAddress out;
  std::string hostPart = text;
  const size_t slash = text.find('/');
  // A slash at the very start does not begin a path. It stays in the host part, which then fails
  // the character check.
  if (slash != std::string::npos && slash >= 1) {
    hostPart = text.substr(0, slash);
    out.path = text.substr(slash);
  }
  std::string portText;
  bool portGiven = false;
  const size_t colon = hostPart.find(':');
  // The first colon divides, so "pc:1:2" has the port text "1:2" and is refused. A leading colon
  // stays in the host and fails there.
  if (colon != std::string::npos && colon >= 1) {
    portText = trimmed(hostPart.substr(colon + 1));
    hostPart = hostPart.substr(0, colon);
    // Blank text after the colon, as in "pc:", counts as no port and leaves the default.
    portGiven = !portText.empty();
  }
  out.host = trimmed(hostPart);
  if (!plausibleHost(out.host)) return out;
  out.port = kCastServerPort;
  if (portGiven && !readPort(portText, &out.port)) return out;
  out.ok = true;
  return out;
}

bool literalHostAddress(const std::string& host, uint32_t* address) {
  // The name is matched in any letter case and answered here, without a lookup.
  if (host.size() == 9) {
    std::string lower = host;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "localhost") {
      *address = 0x7F000001u;
      return true;
    }
  }
  uint32_t value = 0;
  int parts = 0;
  size_t at = 0;
  while (parts < 4) {
    size_t digits = 0;
    uint32_t part = 0;
    // At most three digits are taken, so a fourth one meets the check for a dot or for the end and
    // fails. Leading zeros do not change the base here: "010" is ten.
    while (at < host.size() && host[at] >= '0' && host[at] <= '9' && digits < 3) {
      part = part * 10 + static_cast<uint32_t>(host[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || part > 255) return false;
    value = (value << 8) | part;
    ++parts;
    if (parts < 4) {
      if (at >= host.size() || host[at] != '.') return false;
      ++at;
    }
  }
  // Text left after the fourth part, as in "1.2.3.4.5", makes the whole no literal address.
  if (at != host.size()) return false;
  *address = value;
  return true;
}

}  // namespace quillora::cast
