/*
 * Holds the built-in public key and decodes base64 text in groups of four characters, accepting
 * only one spelling for each byte string.
 */
#include "platform/update/UpdateSignature.h"

namespace quillora::update {

const UpdateKey& builtInUpdateKey() {
  // Initialised on the first call; the returned reference stays valid until program exit.
  static const UpdateKey key = {
      0x04, 0x25, 0x0a, 0xc4, 0x0c, 0x64, 0x39, 0x07, 0x91, 0x84, 0xf1, 0x69, 0x5a, 0x83, 0xef, 0xd2, 0x5d,
      0xbd, 0xc9, 0x39, 0x83, 0xd5, 0x06, 0xc9, 0xc4, 0xe1, 0x2a, 0xbe, 0x7c, 0x7a, 0xfd, 0x4b, 0x47, 0xb5,
      0x95, 0x80, 0x65, 0xb3, 0x53, 0xb4, 0x63, 0xa4, 0xd7, 0x17, 0x3f, 0x09, 0x28, 0x67, 0xbb, 0x92, 0x89,
      0x1f, 0x7f, 0xa4, 0x31, 0x91, 0x03, 0x59, 0x2e, 0x73, 0xd9, 0xce, 0x32, 0xc0, 0xf4};
  return key;
}

// Empty text succeeds with an empty result. After false, out may still hold bytes from earlier
// groups, so use it only on true.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  const auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // An '=' anywhere else falls through to value(), which returns -1 and rejects the text.
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return false;  // data after padding
      v[k] = value(c);
      if (v[k] < 0) return false;
    }
    // "TQ==" gives 19, 16, 0, 0, so word is 0x4D0000 and one byte, 0x4D, comes out; "TR==" gives
    // 0x4D1000 and is refused below.
    const uint32_t word = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    // Bits that padding drops must be zero: one text per byte string.
    if ((pad == 1 && (word & 0xFF)) || (pad == 2 && (word & 0xFFFF))) return false;
    out.push_back(static_cast<uint8_t>(word >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(word >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(word));
  }
  return true;
}

}  // namespace quillora::update
