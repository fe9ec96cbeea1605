// The texts of the cast handshake: "KEY=value" lines joined by a line feed, UTF-8, no
// terminator. The server builds its replies here and reads what clients send here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillora::cast {

// Seconds a client may take to type the key; every key-asking reply carries it.
constexpr int kKeyTimeoutSeconds = 14;

// The first reply to a connect: "NAME=<name>" and whether a key is asked for.
std::string serverReply(std::string_view nameUtf8, bool keyRequired);
// The reply that asks for the key again. It has no NAME line: the client keeps the name
// of the first reply.
std::string keyReAsk();

// The first value of each key the server reads from a client.
struct ClientText {
  std::optional<std::string> name;           // NAME, in the hello
  std::optional<std::string> connectionKey;  // CONNECTION_KEY, in a data packet
};

// Reads a client's text (the datagram after its kind byte). False when it is not a
// readable text: not UTF-8, holding a NUL, or over the reader's limits. An empty text is
// readable and holds nothing.
bool readClientText(const char* data, int32_t length, ClientText& out);

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isUtf8(std::string_view bytes);

}  // namespace quillora::cast
