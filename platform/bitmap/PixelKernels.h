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

// The small helpers below are forced inline: a kernel that calls one from several places
// would otherwise get a call per register, with its operands spilled.

// Lanes of a where m is set, of b elsewhere.
template <class L>
[[gnu::always_inline]] inline typename L::V select(typename L::V m, typename L::V a, typename L::V b) {
  return L::bitOr(L::bitAnd(m, a), L::andNot(m, b));
}

// floor(x / 255) of 16-bit lanes, exact for every x below 2^16: 0x8081 / 2^23 exceeds
// 1 / 255 by 127 / (255 * 2^23), which moves no quotient of such an x to the next integer.
template <class L>
[[gnu::always_inline]] inline typename L::V divide255(typename L::V x) {
  return L::template shiftRight16<7>(L::mulHigh16(x, L::splat(0x80818081u)));
}

// floor(x / 255) of 16-bit lanes given x + 1: ((x + 1) * 257) >> 16 is exact for every x
// below 2^16 - 1, one multiply where the 1 can join a constant term.
template <class L>
[[gnu::always_inline]] inline typename L::V divide255OfNext(typename L::V xPlusOne) {
  return L::mulHigh16(xPlusOne, L::splat(0x01010101u));
}

// Each pixel's alpha (already shifted down to bits 0-7) in both 16-bit halves of its lane.
template <class L>
[[gnu::always_inline]] inline typename L::V alphaPairs(typename L::V alpha) {
  return L::bitOr(alpha, L::template shiftLeft32<16>(alpha));
}

// All ones in the lanes whose pixel has alpha 0.
template <class L>
[[gnu::always_inline]] inline typename L::V clearLanes(typename L::V p) {
  return L::equal32(L::bitAnd(p, L::splat(kAlphaByte)), L::zero());
}

// All ones in the lanes whose pixel has alpha 255.
template <class L>
[[gnu::always_inline]] inline typename L::V opaqueLanes(typename L::V p) {
  return L::equal32(L::bitOr(p, L::splat(~kAlphaByte)), L::splat(0xFFFFFFFFu));
}

// Whether every pixel of x has alpha 255 (allOpaque) or alpha 0 (allClear): one byte
// compare, of whose mask only the alpha bytes' bits count.
template <class L>
[[gnu::always_inline]] inline bool allOpaque(typename L::V x) {
  return (L::mask(L::equal8(x, L::splat(0xFFFFFFFFu))) & L::kAlphaBytes) == L::kAlphaBytes;
}

template <class L>
[[gnu::always_inline]] inline bool allClear(typename L::V x) {
  return (L::mask(L::equal8(x, L::zero())) & L::kAlphaBytes) == L::kAlphaBytes;
}

// The source's share of source over opaque pixels: its alpha a and 255 - a in both
// halves of each lane, and its red and blue, and green and alpha, times a, each plus the
// 1 of the division below. With kSetAlpha false (the result's alpha taken from the sum),
// the alpha half holds 255 * a + 1, so that an opaque destination's alpha comes out 255
// without a store of its own.
template <class L>
struct SourceTerms {
  typename L::V rest, redBlue, greenAlpha;
};

template <class L, bool kSetAlpha = false>
[[gnu::always_inline]] inline SourceTerms<L> sourceTerms(typename L::V s) {
  const typename L::V one = L::splat(0x00010001u);
  const typename L::V sGreenAlpha = L::template shiftRight16<8>(s);
  const typename L::V pairs = L::highHalves(sGreenAlpha);
  const typename L::V rest = L::bitXor(pairs, L::splat(kRedBlue));
  const typename L::V redBlue = L::add16(L::mulLow16(L::bitAnd(s, L::splat(kRedBlue)), pairs), one);
  const typename L::V greenAlpha = kSetAlpha ? sGreenAlpha : L::bitOr(sGreenAlpha, L::splat(kAlphaHalf255));
  return {rest, redBlue, L::add16(L::mulLow16(greenAlpha, pairs), one)};
}

// Source over opaque pixels, (s * a + d * (255 - a)) / 255 per channel with alpha 255,
// given the source's terms of the same kSetAlpha. Exact for every a, 0 and 255 included.
// kSetAlpha sets the result's alpha to 255; without it the destination's alpha must be
// 255, or the source's (the alpha half is (255 * a + dA * (255 - a)) / 255). Every sum
// stays within 255 * 255 + 1.
template <class L, bool kSetAlpha = false>
[[gnu::always_inline]] inline typename L::V overOpaque(const SourceTerms<L>& t, typename L::V d) {
  using V = typename L::V;
  const V rb = divide255OfNext<L>(L::add16(t.redBlue, L::mulLow16(L::bitAnd(d, L::splat(kRedBlue)), t.rest)));
  const V ga = divide255OfNext<L>(L::add16(t.greenAlpha, L::mulLow16(L::template shiftRight16<8>(d), t.rest)));
  const V out = L::bitOr(rb, L::template shiftLeft16<8>(ga));
  if constexpr (kSetAlpha) return L::bitOr(out, L::splat(kAlphaByte));
  return out;
}

template <class L, bool kSetAlpha = false>
[[gnu::always_inline]] inline typename L::V overOpaque(typename L::V s, typename L::V d) {
  return overOpaque<L, kSetAlpha>(sourceTerms<L, kSetAlpha>(s), d);
}

// Source over of a register whose pixels are not all alike: over opaque pixels or with
// alpha 255 the opaque form, over bare ones (alpha 0) the source, with alpha 0 the
// destination (nothing over nothing is 0). False, storing nothing, when a pair needs a
// division by the result's alpha (both alphas strictly between 0 and 255): that is the
// scalar rule's.
template <class L>
bool sourceOverMixed(uint32_t* destination, typename L::V s, typename L::V d) {
  using V = typename L::V;
  const V clear = clearLanes<L>(s);
  const V full = opaqueLanes<L>(s);
  const V under = opaqueLanes<L>(d);
  const V bare = clearLanes<L>(d);
  if (!all<L>(L::bitOr(L::bitOr(clear, full), L::bitOr(under, bare)))) return false;
  // The opaque form gives the source itself at alpha 255.
  const V out = select<L>(bare, s, overOpaque<L>(s, d));
  L::store(destination, select<L>(clear, L::andNot(bare, d), out));
  return true;
}

// How many pixels from the start of a row are clear (alpha 0), in groups of four
// registers: the first group holding a pixel that is not ends the count.
template <class L>
int clearGroups(const uint32_t* source, int count) {
  int i = 0;
  for (; i + 4 * L::kPixels <= count; i += 4 * L::kPixels) {
    const typename L::V any = L::bitOr(L::bitOr(L::load(source + i), L::load(source + i + L::kPixels)),
                                       L::bitOr(L::load(source + i + 2 * L::kPixels),
                                                L::load(source + i + 3 * L::kPixels)));
    if (!allClear<L>(any)) break;
  }
  return i;
}

// Source over (SourceOver.h) of source onto destination, two registers at a time so that
// one test tells the common blocks apart: all sources clear (most of an ink layer: only
// destinations of alpha 0 change), all opaque, or all destinations opaque. Stops at the
// first block holding a pair that needs a division by the result's alpha, or where fewer
// than two registers are left.
template <class L>
int sourceOverGroups(uint32_t* destination, const uint32_t* source, int count) {
  using V = typename L::V;
  constexpr int kBlock = 2 * L::kPixels;
  int i = 0;
  while (i + kBlock <= count) {
    uint32_t* const d0 = destination + i;
    uint32_t* const d1 = d0 + L::kPixels;
    const V s0 = L::load(source + i);
    const V s1 = L::load(source + i + L::kPixels);
    if (allClear<L>(L::bitOr(s0, s1))) {
      // Alpha 0 keeps the destination, and over opaque pixels needs no store.
      const V e0 = L::load(d0);
      const V e1 = L::load(d1);
      if (!allOpaque<L>(L::bitAnd(e0, e1))) {
        L::store(d0, L::andNot(clearLanes<L>(e0), e0));
        L::store(d1, L::andNot(clearLanes<L>(e1), e1));
      }
      i += kBlock;
      continue;
    }
    if (allOpaque<L>(L::bitAnd(s0, s1))) {
      L::store(d0, s0);
      L::store(d1, s1);
      i += kBlock;
      continue;
    }
    const V e0 = L::load(d0);
    const V e1 = L::load(d1);
    if (allOpaque<L>(L::bitAnd(e0, e1))) {
      L::store(d0, overOpaque<L>(s0, e0));
      L::store(d1, overOpaque<L>(s1, e1));
      i += kBlock;
      // A run over opaque pixels (a translucent layer's): the opaque form is exact for
      // every source alpha, so only the destination is tested, and a block of clear
      // sources (whose destination need not be read) hands back to the tests above. A
      // block of the same sources as the last (a flat colour) reuses their terms.
      V last0 = s0, last1 = s1;
      SourceTerms<L> terms0 = sourceTerms<L>(s0), terms1 = sourceTerms<L>(s1);
      while (i + kBlock <= count) {
        const V t0 = L::load(source + i);
        const V t1 = L::load(source + i + L::kPixels);
        if (!all<L>(L::bitAnd(L::equal32(t0, last0), L::equal32(t1, last1)))) {
          if (allClear<L>(L::bitOr(t0, t1))) break;
          last0 = t0;
          last1 = t1;
          terms0 = sourceTerms<L>(t0);
          terms1 = sourceTerms<L>(t1);
        }
        const V f0 = L::load(destination + i);
        const V f1 = L::load(destination + i + L::kPixels);
        if (!allOpaque<L>(L::bitAnd(f0, f1))) break;
        L::store(destination + i, overOpaque<L>(terms0, f0));
        L::store(destination + i + L::kPixels, overOpaque<L>(terms1, f1));
        i += kBlock;
      }
      continue;
    }
    if (!sourceOverMixed<L>(d0, s0, e0)) break;
    if (!sourceOverMixed<L>(d1, s1, e1)) return i + L::kPixels;
    i += kBlock;
  }
  return i;
}

// Source over onto destinations that are all opaque: a block of clear sources (and the
// clear run after it, four registers at a time) is passed over without reading the
// destination, opaque sources are stored, anything else takes the opaque form, which is
// exact for every source alpha over alpha 255; a block of the same sources as the last
// one worked out (a flat colour) reuses their terms without a test.
constexpr int kPixelsPerLine = 16;   // a 64-byte cache line
constexpr int kLongClearRun = 512;   // 2 KB: a run the destination's reads may skip

template <class L>
int sourceOverOpaqueGroups(uint32_t* destination, const uint32_t* source, int count) {
  using V = typename L::V;
  constexpr int kBlock = 2 * L::kPixels;
  // Translucent pixels to start, so that clear and opaque blocks still take their paths.
  V last0 = L::splat(0x80000000u), last1 = last0;
  SourceTerms<L> terms0 = sourceTerms<L>(last0), terms1 = terms0;
  int i = 0;
  while (i + kBlock <= count) {
    const V s0 = L::load(source + i);
    const V s1 = L::load(source + i + L::kPixels);
    uint32_t* const d0 = destination + i;
    uint32_t* const d1 = d0 + L::kPixels;
    if (!all<L>(L::bitAnd(L::equal32(s0, last0), L::equal32(s1, last1)))) {
      if (allClear<L>(L::bitOr(s0, s1))) {
        const int end = i + kBlock + clearGroups<L>(source + i + kBlock, count - i - kBlock);
        // A short gap between inked pixels (an ink layer's, a few cache lines) is still
        // fetched: skipped, it leaves reads the processor's prefetch does not foresee,
        // each of which then waits for memory.
        if (end - i < kLongClearRun) {
          for (int at = i; at < end; at += kPixelsPerLine) __builtin_prefetch(destination + at);
        }
        i = end;
        continue;
      }
      if (allOpaque<L>(L::bitAnd(s0, s1))) {
        L::store(d0, s0);
        L::store(d1, s1);
        i += kBlock;
        continue;
      }
      last0 = s0;
      last1 = s1;
      terms0 = sourceTerms<L>(s0);
      terms1 = sourceTerms<L>(s1);
    }
    L::store(d0, overOpaque<L>(terms0, L::load(d0)));
    L::store(d1, overOpaque<L>(terms1, L::load(d1)));
    i += kBlock;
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
// Blocks of two registers whose pixels are all opaque copy them without reading the
// background, and all clear copy the background, with no arithmetic; a block of the same
// pixels as the last one worked out (a flat colour) reuses their terms without a test.
// kStreamed writes around the caches (REQUIRES to aligned to a register), so that a
// transfer larger than they are leaves the layer and the background in them.
template <class L, bool kStreamed>
int overBackgroundGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count) {
  using V = typename L::V;
  constexpr int kBlock = 2 * L::kPixels;
  const V alpha = L::splat(kAlphaByte);
  const auto put = [](uint32_t* p, V v) {
    if constexpr (kStreamed) {
      L::stream(p, v);
    } else {
      L::store(p, v);
    }
  };
  // Any pixels with their terms will do to start; translucent ones, so that clear and
  // opaque blocks still take their copies.
  V last0 = L::splat(0x80000000u), last1 = last0;
  SourceTerms<L> terms0 = sourceTerms<L, true>(last0), terms1 = terms0;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    const V p0 = L::load(from + i);
    const V p1 = L::load(from + i + L::kPixels);
    if (!all<L>(L::bitAnd(L::equal32(p0, last0), L::equal32(p1, last1)))) {
      if (allOpaque<L>(L::bitAnd(p0, p1))) {
        put(to + i, p0);
        put(to + i + L::kPixels, p1);
        continue;
      }
      if (allClear<L>(L::bitOr(p0, p1))) {
        put(to + i, L::bitOr(L::load(background + i), alpha));
        put(to + i + L::kPixels, L::bitOr(L::load(background + i + L::kPixels), alpha));
        continue;
      }
      last0 = p0;
      last1 = p1;
      terms0 = sourceTerms<L, true>(p0);
      terms1 = sourceTerms<L, true>(p1);
    }
    put(to + i, overOpaque<L, true>(terms0, L::load(background + i)));
    put(to + i + L::kPixels, overOpaque<L, true>(terms1, L::load(background + i + L::kPixels)));
  }
  for (; i + L::kPixels <= count; i += L::kPixels) {
    put(to + i, overOpaque<L, true>(L::load(from + i), L::load(background + i)));
  }
  if constexpr (kStreamed) L::fence();
  return i;
}

// The transfer over the background of whole lines of kPixelsPerLine pixels, given the
// record of the display's lines that hold their background (held, a byte a line): a line
// whose pixels are all clear is left unread and unwritten where it is held already, and
// gets the background (and is held from then on) where it is not; any other line takes
// overBackgroundGroups' rules and is held no more. The clear test is the one the plain
// transfer makes anyway, so a layer without clear lines costs what it costs there. A run of
// fewer than kShortClearLines clear lines (the gaps between an ink layer's strokes) is
// written all the same: left alone, it breaks the background's and the display's streams
// into reads and writes the processor's prefetch does not foresee, each then waiting for
// memory.
// kStreamed: REQUIRES to aligned to a register.
constexpr int kShortClearLines = 16;

template <class L, bool kStreamed>
int overBackgroundHeldLines(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                            uint8_t* held) {
  using V = typename L::V;
  constexpr int kRegisters = kPixelsPerLine / L::kPixels;
  static_assert(kRegisters * L::kPixels == kPixelsPerLine && kRegisters % 2 == 0, "whole pairs of registers a line");
  const V alpha = L::splat(kAlphaByte);
  const auto put = [](uint32_t* p, V v) {
    if constexpr (kStreamed) {
      L::stream(p, v);
    } else {
      L::store(p, v);
    }
  };
  V last[kRegisters];
  SourceTerms<L> terms[kRegisters];
  for (int k = 0; k < kRegisters; ++k) {
    last[k] = L::splat(0x80000000u);
    terms[k] = sourceTerms<L, true>(last[k]);
  }
  for (int line = 0; line < lines; ++line) {
    const int i = line * kPixelsPerLine;
    V p[kRegisters];
    for (int k = 0; k < kRegisters; ++k) p[k] = L::load(from + i + k * L::kPixels);
    V any = p[0];
    for (int k = 1; k < kRegisters; ++k) any = L::bitOr(any, p[k]);
    if (allClear<L>(any)) {
      int end = line + 1;
      while (end < lines && end - line < kShortClearLines) {
        const uint32_t* next = from + end * kPixelsPerLine;
        V more = L::load(next);
        for (int k = 1; k < kRegisters; ++k) more = L::bitOr(more, L::load(next + k * L::kPixels));
        if (!allClear<L>(more)) break;
        ++end;
      }
      const bool shortRun = end - line < kShortClearLines && end < lines;
      for (; line < end; ++line) {
        if (held[line] && !shortRun) continue;
        const int at = line * kPixelsPerLine;
        for (int k = 0; k < kRegisters; ++k) {
          put(to + at + k * L::kPixels, L::bitOr(L::load(background + at + k * L::kPixels), alpha));
        }
        held[line] = 1;
      }
      --line;
      continue;
    }
    held[line] = 0;
    for (int k = 0; k < kRegisters; k += 2) {
      uint32_t* const t = to + i + k * L::kPixels;
      const uint32_t* const b = background + i + k * L::kPixels;
      const V p0 = p[k], p1 = p[k + 1];
      if (!all<L>(L::bitAnd(L::equal32(p0, last[k]), L::equal32(p1, last[k + 1])))) {
        if (allOpaque<L>(L::bitAnd(p0, p1))) {
          put(t, p0);
          put(t + L::kPixels, p1);
          continue;
        }
        if (allClear<L>(L::bitOr(p0, p1))) {
          put(t, L::bitOr(L::load(b), alpha));
          put(t + L::kPixels, L::bitOr(L::load(b + L::kPixels), alpha));
          continue;
        }
        last[k] = p0;
        last[k + 1] = p1;
        terms[k] = sourceTerms<L, true>(p0);
        terms[k + 1] = sourceTerms<L, true>(p1);
      }
      put(t, overOpaque<L, true>(terms[k], L::load(b)));
      put(t + L::kPixels, overOpaque<L, true>(terms[k + 1], L::load(b + L::kPixels)));
    }
  }
  if constexpr (kStreamed) L::fence();
  return lines;
}

}  // namespace kernels
}  // namespace bitmap
}  // namespace quillora
