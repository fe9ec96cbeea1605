// The token of one accepted cast session: 16 random bytes as 32 lower-case hexadecimal
// characters. The server sends it once after the accept ("SESSION=<token>"); the
// picture channel takes a connection only with the token of a peer accepted from the
// same address. A secret: never traced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cast/handshake/ConnectionKey.h"

namespace quillora::cast {

constexpr size_t kSessionTokenLength = 32;

// A new token, or empty when the source fails.
std::string makeSessionToken(KeySource& source);
// "SESSION=<token>", no terminator.
std::string sessionReply(std::string_view token);
// The token of a server's reply after the accept: the first line that starts with
// "SESSION=" and holds exactly 32 hexadecimal characters after it (a trailing CR is
// dropped), in lower case. Nothing for any other text.
std::optional<std::string> readSessionReply(const char* data, int32_t length);
// Whether a text is a token as makeSessionToken writes it.
bool isSessionToken(std::string_view text);
// Compares two tokens in a time that does not depend on where they differ.
bool sameSessionToken(std::string_view a, std::string_view b);

}  // namespace quillora::cast
