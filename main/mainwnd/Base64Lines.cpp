/*
 * Encodes bytes three at a time into four characters, breaks the text into CR-ended lines, and
 * works out the buffer sizes beforehand. The encoder is given no output size, so the caller must
 * allocate base64EncodedSize(length) first.
 */
#include "main/mainwnd/Base64Lines.h"

namespace main {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLine = 80;
}  // namespace

size_t base64EncodedSize(size_t length) {
  // Rounds up to whole groups: 61 bytes make 21 groups, so 84 characters, two CRs and the zero, 87
  // in all.
  const size_t characters = 4 * ((length + 2) / 3);
  return characters + (characters + kLine - 1) / kLine + 1;
}

size_t base64BlockSize(size_t length) {
  const size_t characters = 4 * ((length + 2) / 3);
  // The 24 is the 22 characters of the prefix, its CR and the zero byte.
  return characters + (characters + kLine - 1) / kLine + 24;
}

void base64Encode(const uint8_t* bytes, size_t length, char* output) {
  size_t column = 0;
  const auto put = [&](char c) {
    *output++ = c;
    if (++column == kLine) {
      *output++ = '\r';
      column = 0;
    }
  };
  for (size_t at = 0; at < length; at += 3) {
    const uint32_t b0 = bytes[at];
    const uint32_t b1 = at + 1 < length ? bytes[at + 1] : 0;
    const uint32_t b2 = at + 2 < length ? bytes[at + 2] : 0;
    const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
    put(kAlphabet[(group >> 18) & 63]);
    put(kAlphabet[(group >> 12) & 63]);
    put(at + 1 < length ? kAlphabet[(group >> 6) & 63] : '=');
    put(at + 2 < length ? kAlphabet[group & 63] : '=');
  }
  // Ends a short last line; 60 bytes fill 80 characters exactly and already got their CR.
  if (column != 0) *output++ = '\r';
  *output = '\0';
}

}  // namespace main
