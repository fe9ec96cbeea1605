// The cast client's side of the handshake texts: the hello it connects with, the server
// replies it reads, and the key packet it answers a demand with. Replies come from the
// network: their values are bounded before the client acts on them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os/Utf16.h"

namespace quillora::cast {

// A name longer than this (UTF-16 units) is cut; a pair is never split.
constexpr size_t kClientNameUnits = 64;
// The key countdown's bounds and the value of a reply that gives none.
constexpr int32_t kCountdownDefault = 10;
constexpr int32_t kCountdownMin = 1;
constexpr int32_t kCountdownMax = 120;

// "NAME=<name as UTF-8>", no terminator.
std::string clientHello(os::Utf16View name);

// What one server reply asks of the client.
struct ServerReply {
  std::optional<std::string> name;  // NAME, UTF-8
  bool keyNeeded = false;           // CONNECTION_KEY "TRUE" in any case, or "1"
  int32_t countdownSeconds = kCountdownDefault;
};

// False when the payload is no readable text (not UTF-8, a NUL inside, over the reader's
// limits): the client then ignores the reply. An empty payload holds nothing.
bool readServerReply(const char* data, int32_t length, ServerReply& out);

// TIMEOUT read with its base prefix (0x hexadecimal, a leading 0 octal, else decimal,
// stopping at the first character that does not fit), then kept to 1..120; no value or
// no digit at all gives 10.
int32_t countdownSeconds(const std::optional<std::string>& timeout);

// The typed key as the server compares it: blanks and '-' removed, letters upper case.
os::Utf16String normalizedKey(os::Utf16View typed);
// "CONNECTION_KEY=<normalized key as UTF-8>"; empty when the key is empty.
std::string keyPacket(os::Utf16View typed);

}  // namespace quillora::cast
