/*
 * Makes, sends, reads and compares session tokens written in hexadecimal. makeSessionToken and
 * readSessionReply both take their digits from kHex, so a token sent through sessionReply is read
 * back byte for byte. sameSessionToken relies on that: it compares characters, not the values they
 * stand for.
 */
#include "cast/handshake/SessionToken.h"

namespace quillora::cast {

namespace {

constexpr std::string_view kSessionPrefix = "SESSION=";
constexpr char kHex[] = "0123456789abcdef";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string makeSessionToken(KeySource& source) {
  // Two digits come from one byte, so half the token length in bytes fills the token exactly.
  uint8_t bytes[kSessionTokenLength / 2] = {};
  if (!source.fill(bytes, sizeof bytes)) return std::string();
  std::string token;
  token.reserve(kSessionTokenLength);
  for (uint8_t b : bytes) {
    token.push_back(kHex[b >> 4]);
    token.push_back(kHex[b & 0x0F]);
  }
  return token;
}

std::string sessionReply(std::string_view token) {
  std::string text(kSessionPrefix);
  text.append(token);
  return text;
}

std::optional<std::string> readSessionReply(const char* data, int32_t length) {
  if (!data || length <= 0) return std::nullopt;
  const std::string_view text(data, static_cast<size_t>(length));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kSessionPrefix.size()) == kSessionPrefix) {
      const std::string_view value = line.substr(kSessionPrefix.size());
      // The first line with the prefix decides: a bad value ends the reading, even if a good
      // SESSION line follows.
      if (value.size() != kSessionTokenLength) return std::nullopt;
      std::string token;
      token.reserve(kSessionTokenLength);
      for (char c : value) {
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        // Going through kHex again turns 'A', value 10, into 'a'.
        token.push_back(kHex[v]);
      }
      return token;
    }
    start = end + 1;
  }
  return std::nullopt;
}

bool isSessionToken(std::string_view text) {
  if (text.size() != kSessionTokenLength) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool sameSessionToken(std::string_view a, std::string_view b) {
  if (a.size() != kSessionTokenLength || b.size() != kSessionTokenLength) return false;
  uint8_t differ = 0;
  // No early exit: differing bits gather in one byte that is tested after the loop.
  for (size_t i = 0; i < kSessionTokenLength; ++i) differ |= static_cast<uint8_t>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace quillora::cast
