// Four 32-bit pixels in one SSE2 register, with the few integer operations the pixel row
// kernels (PixelKernels.h) use. Every x86 build has SSE2 (the i686 build asks for it);
// other processors use the scalar rules alone. The wider AVX2 form lives in
// PixelRowsAvx2.cpp only, as the one file built for that instruction set.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

namespace quillora {
namespace bitmap {

struct Lanes128 {
  using V = __m128i;
  static constexpr int kPixels = 4;
  // mask() of a register whose lanes are all set.
  static constexpr unsigned kAllLanes = 0xFFFFu;

  static V load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
  static void store(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
  // A store around the caches. REQUIRES p aligned to a register; fence() orders such
  // stores before any later store.
  static void stream(uint32_t* p, V v) { _mm_stream_si128(reinterpret_cast<V*>(p), v); }
  static void fence() { _mm_sfence(); }
  static V splat(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
  static V zero() { return _mm_setzero_si128(); }

  static V bitAnd(V a, V b) { return _mm_and_si128(a, b); }
  // ~a & b
  static V andNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static V bitOr(V a, V b) { return _mm_or_si128(a, b); }
  static V bitXor(V a, V b) { return _mm_xor_si128(a, b); }

  // 16-bit lanes: wrapping sum and difference, low and (unsigned) high half of the product.
  static V add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V mulLow16(V a, V b) { return _mm_mullo_epi16(a, b); }
  static V mulHigh16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  template <int n>
  static V shiftLeft16(V a) {
    return _mm_slli_epi16(a, n);
  }
  template <int n>
  static V shiftRight16(V a) {
    return _mm_srli_epi16(a, n);
  }
  template <int n>
  static V shiftLeft32(V a) {
    return _mm_slli_epi32(a, n);
  }
  template <int n>
  static V shiftRight32(V a) {
    return _mm_srli_epi32(a, n);
  }

  // Each 32-bit lane's high 16-bit half in both of its halves.
  static V highHalves(V a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xF5), 0xF5); }

  // All ones in each 32-bit lane where a equals b.
  static V equal32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
  static V equal8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  // One bit per byte (the byte's top bit).
  static unsigned mask(V a) { return static_cast<unsigned>(_mm_movemask_epi8(a)); }
  // mask() bits of the pixels' alpha bytes.
  static constexpr unsigned kAlphaBytes = 0x8888u;
};

}  // namespace bitmap
}  // namespace quillora
#endif
