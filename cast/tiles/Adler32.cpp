#include "cast/tiles/Adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#else
#include <zlib.h>
#endif

namespace quillora::cast::tiles {

#if defined(__SSE2__)

namespace {

constexpr uint32_t kBase = 65521;
// The most bytes whose sums stay below 2^32 before they are reduced (zlib's NMAX), cut
// to whole 16-byte chunks.
constexpr size_t kBlock = 5552 / 16 * 16;

uint32_t sumOfLanes(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

}  // namespace

uint32_t adler32Of(const uint8_t* data, size_t size, uint32_t sum) {
  uint64_t a = sum & 0xFFFF, b = sum >> 16;
  const __m128i zero = _mm_setzero_si128();
  // Byte j of a chunk counts 16 - j times into b by the chunk's end.
  const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (size >= 16) {
    const size_t block = size < kBlock ? size / 16 * 16 : kBlock;
    __m128i bytes = zero;     // the chunks' byte sums
    __m128i earlier = zero;   // each chunk's sum of the chunks before it
    __m128i weighted = zero;  // the bytes by their weights
    for (size_t at = 0; at < block; at += 16) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      earlier = _mm_add_epi32(earlier, bytes);
      bytes = _mm_add_epi32(bytes, _mm_sad_epu8(chunk, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(chunk, zero), weightsLow));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(chunk, zero), weightsHigh));
    }
    b += block * a + 16 * uint64_t{sumOfLanes(earlier)} + sumOfLanes(weighted);
    a += sumOfLanes(bytes);
    a %= kBase;
    b %= kBase;
    data += block;
    size -= block;
  }
  for (size_t i = 0; i < size; ++i) {
    a += data[i];
    b += a;
  }
  return static_cast<uint32_t>((b % kBase) << 16 | (a % kBase));
}

#else

uint32_t adler32Of(const uint8_t* data, size_t size, uint32_t start) {
  uLong sum = start;
  while (size > 0) {
    const uInt part = size > 0x40000000 ? 0x40000000 : static_cast<uInt>(size);
    sum = adler32(sum, data, part);
    data += part;
    size -= part;
  }
  return static_cast<uint32_t>(sum);
}

#endif

}  // namespace quillora::cast::tiles
