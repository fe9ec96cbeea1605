#include "platform/bitmap/PixelRows.h"

#include <algorithm>
#include <cstddef>

#include "platform/bitmap/PixelKernels.h"
#include "platform/bitmap/PixelLanes.h"
#include "platform/bitmap/PixelRowsAvx2.h"
#include "platform/bitmap/SourceOver.h"

namespace quillora {
namespace bitmap {
namespace {

static_assert(kHeldLine == kernels::kPixelsPerLine, "the kernels' lines are the record's");

// The scalar rules. Alpha 255 and 0 need no cases of their own in premultiply: the
// formula keeps or clears the channels.
uint32_t premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  const uint32_t redBlue = divide255Lanes((p & 0x00FF00FFu) * a);
  const uint32_t green = divide255(((p >> 8) & 0xFFu) * a);
  return (a << 24) | redBlue | (green << 8);
}

uint32_t overColour(uint32_t p, uint32_t c) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return c;
  const uint32_t cA = c >> 24;
  const uint32_t h = cA - a * cA / 255u;
  const uint32_t red = (((p >> 16) & 0xFF) * a + ((c >> 16) & 0xFF) * h) / 255u;
  const uint32_t green = (((p >> 8) & 0xFF) * a + ((c >> 8) & 0xFF) * h) / 255u;
  const uint32_t blue = ((p & 0xFF) * a + (c & 0xFF) * h) / 255u;
  return ((a + h) << 24) | (red << 16) | (green << 8) | blue;
}

uint32_t overBackground(uint32_t p, uint32_t b) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return b | 0xFF000000u;
  const uint32_t rest = 255 - a;
  const uint32_t red = (((b >> 16) & 0xFF) * rest + ((p >> 16) & 0xFF) * a) / 255u;
  const uint32_t green = (((b >> 8) & 0xFF) * rest + ((p >> 8) & 0xFF) * a) / 255u;
  const uint32_t blue = ((b & 0xFF) * rest + (p & 0xFF) * a) / 255u;
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// Kernels that handle whole groups from a row's start and return how many pixels they did.
struct Groups {
  int (*sourceOver)(uint32_t* destination, const uint32_t* source, int count);
  int (*sourceOverOpaque)(uint32_t* destination, const uint32_t* source, int count);
  int (*premultiply)(uint32_t* to, const uint32_t* from, int count);
  int (*overColour)(uint32_t* to, const uint32_t* from, int count, uint32_t colour);
  int (*overBackground)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  // REQUIRES to aligned to 32 bytes.
  int (*overBackgroundStreamed)(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
  // Whole lines of kHeldLine pixels; they return the lines they did. The streamed one
  // REQUIRES to aligned to 32 bytes.
  int (*overBackgroundHeld)(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines, uint8_t* held);
  int (*overBackgroundHeldStreamed)(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                                    uint8_t* held);
};

int noSourceOverGroups(uint32_t*, const uint32_t*, int) { return 0; }
int noPremultiplyGroups(uint32_t*, const uint32_t*, int) { return 0; }
int noOverColourGroups(uint32_t*, const uint32_t*, int, uint32_t) { return 0; }
int noOverBackgroundGroups(uint32_t*, const uint32_t*, const uint32_t*, int) { return 0; }
int noOverBackgroundHeldLines(uint32_t*, const uint32_t*, const uint32_t*, int, uint8_t*) { return 0; }
constexpr Groups kNoGroups = {noSourceOverGroups,        noSourceOverGroups,       noPremultiplyGroups,
                               noOverColourGroups,        noOverBackgroundGroups,   noOverBackgroundGroups,
                               noOverBackgroundHeldLines, noOverBackgroundHeldLines};

#if defined(__SSE2__)
int sse2OverColourGroups(uint32_t* to, const uint32_t* from, int count, uint32_t colour) {
  return colour >> 24 == 255 ? kernels::overColourGroups<Lanes128, true>(to, from, count, colour)
                             : kernels::overColourGroups<Lanes128, false>(to, from, count, colour);
}
constexpr Groups kSse2Groups = {kernels::sourceOverGroups<Lanes128>, kernels::sourceOverOpaqueGroups<Lanes128>,
                                kernels::premultiplyGroups<Lanes128>,
                                sse2OverColourGroups, kernels::overBackgroundGroups<Lanes128, false>,
                                kernels::overBackgroundGroups<Lanes128, true>,
                                kernels::overBackgroundHeldLines<Lanes128, false>,
                                kernels::overBackgroundHeldLines<Lanes128, true>};
#else
constexpr Groups kSse2Groups = kNoGroups;
#endif

#if defined(QUILLORA_AVX2_ROWS)
constexpr Groups kAvx2Groups = {avx2::sourceOverGroups, avx2::sourceOverOpaqueGroups, avx2::premultiplyGroups, avx2::overColourGroups,
                                avx2::overBackgroundGroups, avx2::overBackgroundStreamedGroups,
                                avx2::overBackgroundHeldLines, avx2::overBackgroundHeldStreamedLines};
#else
constexpr Groups kAvx2Groups = kNoGroups;
#endif

// A row in the widest groups, then the narrower ones, then the scalar rule for the rest.
// Source over leaves a group whose pixels need a division by the result's alpha to the
// scalar rule and goes on after it.
template <const Groups& wide, const Groups& narrow>
void sourceOverRow(uint32_t* destination, const uint32_t* source, int count) {
  constexpr int kScalarRun = 8;  // a whole register of either width
  int i = 0;
  while (i < count) {
    i += wide.sourceOver(destination + i, source + i, count - i);
    i += narrow.sourceOver(destination + i, source + i, count - i);
    const int end = std::min(count - i, kScalarRun) + i;
    for (; i < end; ++i) destination[i] = quillora::bitmap::sourceOver(source[i], destination[i]);
  }
}

// Onto opaque destinations: a clear source pixel is passed over without a look at its
// destination; the scalar rule of the rest is source over an opaque pixel.
template <const Groups& wide, const Groups& narrow>
void sourceOverOpaqueRow(uint32_t* destination, const uint32_t* source, int count) {
  int i = wide.sourceOverOpaque(destination, source, count);
  i += narrow.sourceOverOpaque(destination + i, source + i, count - i);
  for (; i < count; ++i) {
    const uint32_t s = source[i], a = s >> 24;
    if (a == 0) continue;
    destination[i] = a == 255 ? s : quillora::bitmap::sourceOverOpaque(s, destination[i], a);
  }
}

template <const Groups& wide, const Groups& narrow>
void premultiplyRow(uint32_t* to, const uint32_t* from, int count) {
  int i = wide.premultiply(to, from, count);
  i += narrow.premultiply(to + i, from + i, count - i);
  for (; i < count; ++i) to[i] = premultiply(from[i]);
}

template <const Groups& wide, const Groups& narrow>
void overColourRow(uint32_t* to, const uint32_t* from, int count, uint32_t colour) {
  int i = wide.overColour(to, from, count, colour);
  i += narrow.overColour(to + i, from + i, count - i, colour);
  for (; i < count; ++i) to[i] = overColour(from[i], colour);
}

// A row over its background. The streamed kernels store whole aligned registers: the
// row's first pixels up to a 32-byte boundary take the scalar rule (all of them when the
// row is not even aligned to its pixels), and the widest kernel's registers leave the
// narrower ones aligned.
template <const Groups& wide, const Groups& narrow, bool streamed>
void overBackgroundRow(uint32_t* to, const uint32_t* from, const uint32_t* background, int count) {
  int i = 0;
  if constexpr (streamed) {
    constexpr uintptr_t kAlignment = 32;
    const uintptr_t address = reinterpret_cast<uintptr_t>(to);
    const int head = address % sizeof(uint32_t) != 0
                         ? count
                         : std::min(count, static_cast<int>((kAlignment - address % kAlignment) % kAlignment /
                                                            sizeof(uint32_t)));
    for (; i < head; ++i) to[i] = overBackground(from[i], background[i]);
    i += wide.overBackgroundStreamed(to + i, from + i, background + i, count - i);
    i += narrow.overBackgroundStreamed(to + i, from + i, background + i, count - i);
  } else {
    i += wide.overBackground(to, from, background, count);
    i += narrow.overBackground(to + i, from + i, background + i, count - i);
  }
  for (; i < count; ++i) to[i] = overBackground(from[i], background[i]);
}

// Whole lines over their background with the record of the held ones; the scalar rules
// for the lines no kernel did.
template <const Groups& wide, const Groups& narrow, bool streamed>
void overBackgroundHeldRow(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines, uint8_t* held) {
  const auto advance = [&](int done) {
    lines -= done;
    to += done * kHeldLine;
    from += done * kHeldLine;
    background += done * kHeldLine;
    held += done;
  };
  advance(streamed ? wide.overBackgroundHeldStreamed(to, from, background, lines, held)
                   : wide.overBackgroundHeld(to, from, background, lines, held));
  advance(streamed ? narrow.overBackgroundHeldStreamed(to, from, background, lines, held)
                   : narrow.overBackgroundHeld(to, from, background, lines, held));
  for (; lines > 0; advance(1)) {
    uint32_t any = 0;
    for (int x = 0; x < kHeldLine; ++x) any |= from[x];
    const bool clear = any >> 24 == 0;
    if (clear && *held) continue;
    for (int x = 0; x < kHeldLine; ++x) to[x] = overBackground(from[x], background[x]);
    *held = clear;
  }
}

template <const Groups& wide, const Groups& narrow>
constexpr PixelRows rowsOf() {
  return {sourceOverRow<wide, narrow>,
          sourceOverOpaqueRow<wide, narrow>,
          premultiplyRow<wide, narrow>,
          overColourRow<wide, narrow>,
          overBackgroundRow<wide, narrow, false>,
          overBackgroundRow<wide, narrow, true>,
          overBackgroundHeldRow<wide, narrow, false>,
          overBackgroundHeldRow<wide, narrow, true>};
}

constexpr PixelRows kScalarRows = rowsOf<kNoGroups, kNoGroups>();
constexpr PixelRows kSse2Rows = rowsOf<kNoGroups, kSse2Groups>();
constexpr PixelRows kAvx2Rows = rowsOf<kAvx2Groups, kSse2Groups>();

bool processorHasAvx2() {
#if defined(QUILLORA_AVX2_ROWS)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

const PixelRows* pixelRows(PixelPath path) {
  switch (path) {
    case PixelPath::kScalar:
      return &kScalarRows;
    case PixelPath::kSse2:
#if defined(__SSE2__)
      return &kSse2Rows;
#else
      return nullptr;
#endif
    case PixelPath::kAvx2: {
      static const bool available = processorHasAvx2();
      return available ? &kAvx2Rows : nullptr;
    }
  }
  return nullptr;
}

bool isClearRow(const uint32_t* row, int count) {
#if defined(__SSE2__)
  int i = kernels::clearGroups<Lanes128>(row, count);
#else
  int i = 0;
#endif
  for (; i < count; ++i) {
    if (row[i] >> 24) return false;
  }
  return true;
}

const PixelRows& pixelRows() {
  static const PixelRows& fastest = pixelRows(PixelPath::kAvx2)   ? *pixelRows(PixelPath::kAvx2)
                                    : pixelRows(PixelPath::kSse2) ? *pixelRows(PixelPath::kSse2)
                                                                  : kScalarRows;
  return fastest;
}

}  // namespace bitmap
}  // namespace quillora
