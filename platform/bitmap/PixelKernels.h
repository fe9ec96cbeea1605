// The colour layers' hot pixel loops on whole registers of pixels, written once for any
// lane type L (Lanes128 in PixelLanes.h, the AVX2 lanes of PixelRowsAvx2.cpp). Each kernel
// handles whole registers of L::kPixels pixels (source over: pairs of them) from the start
// of a row and returns how many pixels it did; the caller (PixelRows.cpp) finishes the row
// with the scalar rules, whose bits every kernel reproduces exactly.
//
// Templates only, and nothing here calls a function of ours that is not a template over L:
// the AVX2 file instantiates these with a lane type of its own, so no code compiled for
// AVX2 can stand in for code that processors without it run.
//
// Two 16-bit planes hold a register's channels: red-blue (pixel & 0x00FF00FF: blue in the
// low half, red in the high half of each pixel's lane) and green-alpha (each 16-bit half
// shifted down by 8: green low, alpha high). Every product and sum below stays within
// 255 * 255, so the 16-bit lanes never wrap.
#pragma once

#include <cstdint>

namespace quillora {
namespace bitmap {
namespace kernels {

constexpr uint32_t kAlphaByte = 0xFF000000u;
constexpr uint32_t kRedBlue = 0x00FF00FFu;
// Makes the green-alpha plane's alpha half 255.
constexpr uint32_t kAlphaHalf255 = 0x00FF0000u;

template <class L>
bool all(typename L::V lanes) {
  return L::mask(lanes) == L::kAllLanes;
}

template <class L>
bool any(typename L::V lanes) {
  return L::mask(lanes) != 0;
}

// Lanes of a where m is set, of b elsewhere.
template <class L>
typename L::V select(typename L::V m, typename L::V a, typename L::V b) {
  return L::bitOr(L::bitAnd(m, a), L::andNot(m, b));
}

// floor(x / 255) of 16-bit lanes, exact for every x below 2^16: 0x8081 / 2^23 exceeds
// 1 / 255 by 127 / (255 * 2^23), which moves no quotient of such an x to the next integer.
template <class L>
typename L::V divide255(typename L::V x) {
  return L::template shiftRight16<7>(L::mulHigh16(x, L::splat(0x80818081u)));
}

// Each pixel's alpha (already shifted down to bits 0-7) in both 16-bit halves of its lane.
template <class L>
typename L::V alphaPairs(typename L::V alpha) {
  return L::bitOr(alpha, L::template shiftLeft32<16>(alpha));
}

// Source over opaque pixels, (s * a + d * (255 - a)) / 255 per channel with alpha 255,
// given the sources' alpha pairs. Exact for every a, 0 and 255 included.
template <class L>
typename L::V overOpaque(typename L::V s, typename L::V d, typename L::V pairs) {
  const typename L::V redBlue = L::splat(kRedBlue);
  const typename L::V rest = L::bitXor(pairs, redBlue);  // 255 - a
  const typename L::V rb =
      divide255<L>(L::add16(L::mulLow16(L::bitAnd(s, redBlue), pairs), L::mulLow16(L::bitAnd(d, redBlue), rest)));
  const typename L::V ga = divide255<L>(
      L::add16(L::mulLow16(L::template shiftRight16<8>(s), pairs), L::mulLow16(L::template shiftRight16<8>(d), rest)));
  return L::bitOr(L::bitOr(rb, L::template shiftLeft16<8>(ga)), L::splat(kAlphaByte));
}

// Source over of a register whose pixels are not all alike: over opaque pixels or with
// alpha 255 the opaque form, over bare ones (alpha 0) the source, with alpha 0 the
// destination (nothing over nothing is 0). False, storing nothing, when a pair needs a
// division by the result's alpha (both alphas strictly between 0 and 255): that is the
// scalar rule's.
template <class L>
bool sourceOverMixed(uint32_t* destination, typename L::V s, typename L::V a, typename L::V d) {
  using V = typename L::V;
  const V zero = L::zero();
  const V opaque = L::splat(255);
  const V dA = L::template shiftRight32<24>(d);
  const V clear = L::equal32(a, zero);
  const V full = L::equal32(a, opaque);
  const V under = L::equal32(dA, opaque);
  const V bare = L::equal32(dA, zero);
  if (!all<L>(L::bitOr(L::bitOr(clear, full), L::bitOr(under, bare)))) return false;
  // The opaque form gives the source itself at alpha 255.
  const V out = select<L>(bare, s, overOpaque<L>(s, d, alphaPairs<L>(a)));
  L::store(destination, select<L>(clear, L::andNot(bare, d), out));
  return true;
}

// Source over (SourceOver.h) of source onto destination, two registers at a time so that
// one test tells the common blocks apart: all sources clear (most of an ink layer), all
// opaque, or all destinations opaque. Stops at the first block holding a pair that needs a
// division by the result's alpha, or where fewer than two registers are left.
template <class L>
int sourceOverGroups(uint32_t* destination, const uint32_t* source, int count) {
  using V = typename L::V;
  constexpr int kBlock = 2 * L::kPixels;
  const V zero = L::zero();
  const V opaque = L::splat(255);
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t* const d0 = destination + i;
    uint32_t* const d1 = d0 + L::kPixels;
    const V s0 = L::load(source + i);
    const V s1 = L::load(source + i + L::kPixels);
    const V a0 = L::template shiftRight32<24>(s0);
    const V a1 = L::template shiftRight32<24>(s1);
    if (all<L>(L::equal32(L::bitOr(a0, a1), zero))) {
      // Alpha 0 keeps the destination, and over opaque pixels needs no store.
      const V e0 = L::load(d0);
      const V e1 = L::load(d1);
      const V bare0 = L::equal32(L::template shiftRight32<24>(e0), zero);
      const V bare1 = L::equal32(L::template shiftRight32<24>(e1), zero);
      if (any<L>(L::bitOr(bare0, bare1))) {
        L::store(d0, L::andNot(bare0, e0));
        L::store(d1, L::andNot(bare1, e1));
      }
      continue;
    }
    if (all<L>(L::equal32(L::bitAnd(a0, a1), opaque))) {
      L::store(d0, s0);
      L::store(d1, s1);
      continue;
    }
    const V e0 = L::load(d0);
    const V e1 = L::load(d1);
    if (all<L>(L::equal32(L::template shiftRight32<24>(L::bitAnd(e0, e1)), opaque))) {
      L::store(d0, overOpaque<L>(s0, e0, alphaPairs<L>(a0)));
      L::store(d1, overOpaque<L>(s1, e1, alphaPairs<L>(a1)));
      continue;
    }
    if (!sourceOverMixed<L>(d0, s0, a0, e0)) break;
    if (!sourceOverMixed<L>(d1, s1, a1, e1)) return i + L::kPixels;
  }
  return i;
}

// Premultiplied copies: each channel c * a / 255, the alpha kept (alpha 255 and 0 need no
// case of their own: the rule copies and clears them).
template <class L>
int premultiplyGroups(uint32_t* to, const uint32_t* from, int count) {
  using V = typename L::V;
  const V redBlue = L::splat(kRedBlue);
  const V alphaHalf = L::splat(kAlphaHalf255);
  int i = 0;
  for (; i + L::kPixels <= count; i += L::kPixels) {
    const V p = L::load(from + i);
    const V a = L::template shiftRight32<24>(p);
    const V rb = divide255<L>(L::mulLow16(L::bitAnd(p, redBlue), alphaPairs<L>(a)));
    // The alpha half is scaled by 255 / 255 and so keeps the alpha.
    const V ga = divide255<L>(L::mulLow16(L::template shiftRight16<8>(p), L::bitOr(a, alphaHalf)));
    L::store(to + i, L::bitOr(rb, L::template shiftLeft16<8>(ga)));
  }
  return i;
}

// Each pixel (alpha a) over colour (alpha cA), premultiplied: h = cA - a * cA / 255, each
// channel (p * a + c * h) / 255, alpha a + h; a = 0 gives the colour itself. With an opaque
// colour (kOpaqueColour, colour >> 24 == 255) the rule gives the colour at a = 0 anyway.
template <class L, bool kOpaqueColour>
int overColourGroups(uint32_t* to, const uint32_t* from, int count, uint32_t colour) {
  using V = typename L::V;
  const V redBlue = L::splat(kRedBlue);
  const V alphaHalf = L::splat(kAlphaHalf255);
  const V zero = L::zero();
  const V c = L::splat(colour);
  const V cRedBlue = L::bitAnd(c, redBlue);
  // Both alpha halves are 255: 255 * a + 255 * h over 255 gives the alpha a + h.
  const V cGreenAlpha = L::bitOr(L::template shiftRight16<8>(c), alphaHalf);
  const V cAlphaPairs = L::splat((colour >> 24) * 0x00010001u);
  int i = 0;
  for (; i + L::kPixels <= count; i += L::kPixels) {
    const V p = L::load(from + i);
    const V a = L::template shiftRight32<24>(p);
    const V pairs = alphaPairs<L>(a);
    const V h = kOpaqueColour ? L::bitXor(pairs, redBlue)
                              : L::sub16(cAlphaPairs, divide255<L>(L::mulLow16(pairs, cAlphaPairs)));
    const V rb = divide255<L>(L::add16(L::mulLow16(L::bitAnd(p, redBlue), pairs), L::mulLow16(cRedBlue, h)));
    const V ga = divide255<L>(
        L::add16(L::mulLow16(L::bitOr(L::template shiftRight16<8>(p), alphaHalf), pairs), L::mulLow16(cGreenAlpha, h)));
    const V out = L::bitOr(rb, L::template shiftLeft16<8>(ga));
    L::store(to + i, kOpaqueColour ? out : select<L>(L::equal32(a, zero), c, out));
  }
  return i;
}

// Each pixel over the background pixel at the same place, opaque: the opaque form of
// source over (alpha 255 gives the pixel, alpha 0 the background, both with alpha 255).
template <class L>
int overBackgroundGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count) {
  using V = typename L::V;
  int i = 0;
  for (; i + L::kPixels <= count; i += L::kPixels) {
    const V p = L::load(from + i);
    const V b = L::load(background + i);
    L::store(to + i, overOpaque<L>(p, b, alphaPairs<L>(L::template shiftRight32<24>(p))));
  }
  return i;
}

}  // namespace kernels
}  // namespace bitmap
}  // namespace quillora
