// Base64 (RFC 4648 alphabet and padding) in lines of 80 characters, each line ended by a
// single CR, as the clipboard's text form of a picture carries it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace main {

// Characters base64Encode writes for length bytes, CRs and the zero byte included.
size_t base64EncodedSize(size_t length);
// The text block of a PNG of length bytes: "data:image/png;base64," CR, then the lines.
size_t base64BlockSize(size_t length);

// Writes the lines and a zero byte to output (base64EncodedSize(length) bytes).
void base64Encode(const uint8_t* bytes, size_t length, char* output);

}  // namespace main
