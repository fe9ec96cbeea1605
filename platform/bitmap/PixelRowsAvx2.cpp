// Built with -mavx2, so nothing here may be code that other files could share: the lane
// type lives in an unnamed namespace, which makes every kernel instantiated with it local
// to this file, and the only headers of ours are the kernels' templates and the
// declarations below (an inline function of another header, built here, could be the copy
// the linker keeps for every caller).
#include "platform/bitmap/PixelRowsAvx2.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "platform/bitmap/PixelKernels.h"

namespace quillora {
namespace bitmap {
namespace {

// Eight pixels in one AVX2 register; the operations of Lanes128 (PixelLanes.h).
struct Lanes256 {
  using V = __m256i;
  static constexpr int kPixels = 8;
  static constexpr unsigned kAllLanes = 0xFFFFFFFFu;

  static V load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void store(uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
  static void stream(uint32_t* p, V v) { _mm256_stream_si256(reinterpret_cast<V*>(p), v); }
  static void fence() { _mm_sfence(); }
  static V splat(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
  static V zero() { return _mm256_setzero_si256(); }

  static V bitAnd(V a, V b) { return _mm256_and_si256(a, b); }
  static V andNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static V bitOr(V a, V b) { return _mm256_or_si256(a, b); }
  static V bitXor(V a, V b) { return _mm256_xor_si256(a, b); }

  static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V mulLow16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  static V mulHigh16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  template <int n>
  static V shiftLeft16(V a) {
    return _mm256_slli_epi16(a, n);
  }
  template <int n>
  static V shiftRight16(V a) {
    return _mm256_srli_epi16(a, n);
  }
  template <int n>
  static V shiftLeft32(V a) {
    return _mm256_slli_epi32(a, n);
  }
  template <int n>
  static V shiftRight32(V a) {
    return _mm256_srli_epi32(a, n);
  }

  static V highHalves(V a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xF5), 0xF5); }

  static V equal32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
  static V equal8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static unsigned mask(V a) { return static_cast<unsigned>(_mm256_movemask_epi8(a)); }
  static constexpr unsigned kAlphaBytes = 0x88888888u;
};

}  // namespace

namespace avx2 {

int sourceOverGroups(uint32_t* destination, const uint32_t* source, int count) {
  return kernels::sourceOverGroups<Lanes256>(destination, source, count);
}

int sourceOverOpaqueGroups(uint32_t* destination, const uint32_t* source, int count) {
  return kernels::sourceOverOpaqueGroups<Lanes256>(destination, source, count);
}

int premultiplyGroups(uint32_t* to, const uint32_t* from, int count) {
  return kernels::premultiplyGroups<Lanes256>(to, from, count);
}

int overColourGroups(uint32_t* to, const uint32_t* from, int count, uint32_t colour) {
  return colour >> 24 == 255 ? kernels::overColourGroups<Lanes256, true>(to, from, count, colour)
                             : kernels::overColourGroups<Lanes256, false>(to, from, count, colour);
}

int overBackgroundGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count) {
  return kernels::overBackgroundGroups<Lanes256, false>(to, from, background, count);
}

int overBackgroundStreamedGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count) {
  return kernels::overBackgroundGroups<Lanes256, true>(to, from, background, count);
}

int overBackgroundHeldLines(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines, uint8_t* held) {
  return kernels::overBackgroundHeldLines<Lanes256, false>(to, from, background, lines, held);
}

int overBackgroundHeldStreamedLines(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                                    uint8_t* held) {
  return kernels::overBackgroundHeldLines<Lanes256, true>(to, from, background, lines, held);
}

}  // namespace avx2
}  // namespace bitmap
}  // namespace quillora
#endif
