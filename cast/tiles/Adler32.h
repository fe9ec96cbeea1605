// The Adler-32 sum of a zlib stream's output, as zlib's adler32(sum, data, size) gives it,
// sixteen bytes at a time where the processor has SSE2: zlib's own sum took more of a
// key frame's decode than the inflate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::cast::tiles {

// sum: the sum of the bytes before (1 for none).
uint32_t adler32Of(const uint8_t* data, size_t size, uint32_t sum = 1);

}  // namespace quillora::cast::tiles
