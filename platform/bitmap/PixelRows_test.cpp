#include "platform/bitmap/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/PixelKernels.h"
#include "platform/bitmap/PixelLanes.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr int kSide = 256;

// The transfers' rules exactly as written.
uint32_t premultiplyByTheRule(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) out |= (((p >> shift) & 0xFF) * a / 255) << shift;
  return out;
}

uint32_t overColourByTheRule(uint32_t p, uint32_t c) {
  const uint32_t a = p >> 24, cA = c >> 24;
  if (a == 255) return p;
  if (a == 0) return c;
  const uint32_t h = cA - a * cA / 255;
  uint32_t out = (a + h) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((((p >> shift) & 0xFF) * a + ((c >> shift) & 0xFF) * h) / 255) << shift;
  }
  return out;
}

uint32_t overBackgroundByTheRule(uint32_t p, uint32_t b) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return b | 0xFF000000u;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    out |= ((((b >> shift) & 0xFF) * (255 - a) + ((p >> shift) & 0xFF) * a) / 255) << shift;
  }
  return out;
}

// Every form this build and processor run, each under its name.
struct Path {
  const char* name;
  const PixelRows* rows;
};
std::vector<Path> paths() {
  std::vector<Path> out;
  const Path all[] = {{"scalar", pixelRows(PixelPath::kScalar)},
                      {"SSE2", pixelRows(PixelPath::kSse2)},
                      {"AVX2", pixelRows(PixelPath::kAvx2)}};
  for (const Path& p : all) {
    if (p.rows) out.push_back(p);
  }
  return out;
}

// A row of kSide pixels handed over in pieces of 1 to 40 pixels, the first piece's width
// set by the row: vector bodies start at every alignment, and tails of every length
// below a register or a block of two are left over.
void inPieces(int row, const std::function<void(int start, int count)>& piece) {
  for (int start = 0, k = row; start < kSide; ++k) {
    const int count = std::min(1 + k % 40, kSide - start);
    piece(start, count);
    start += count;
  }
}

// Source and destination alphas of row y in layouts that, between them, give every kernel
// branch every pair: sources varying along a row over destinations alike along it; sources
// alike along a row (whole registers of alpha 0 or 255) over destinations varying along
// it, or in runs; and both in runs. Runs of 1 to 20 pixels of 0, 255 or a value between
// give blocks whose first register is alike and whose second is not, and the reverse.
enum class Layout { kSourceByColumn, kSourceByRow, kSourceByRowOverRuns, kRuns };

struct AlphaPair {
  uint32_t source, destination;
};

// Alphas in runs of random length, chosen by seed.
std::vector<uint32_t> alphaRuns(uint32_t seed) {
  const uint32_t kAlphas[] = {0, 255, 0, 255, 0, 255, 1, 128, 254};
  std::vector<uint32_t> alphas;
  uint32_t state = seed * 2654435761u + 1;
  while (alphas.size() < kSide) {
    state = state * 1664525u + 1013904223u;
    const uint32_t length = 1 + (state >> 16) % 20;
    const uint32_t alpha = kAlphas[(state >> 8) % 9];
    alphas.insert(alphas.end(), length, alpha);
  }
  alphas.resize(kSide);
  return alphas;
}

std::vector<AlphaPair> alphaRow(Layout layout, uint32_t y) {
  const std::vector<uint32_t> runs1 = alphaRuns(2 * y), runs2 = alphaRuns(2 * y + 1);
  std::vector<AlphaPair> row;
  for (uint32_t x = 0; x < kSide; ++x) {
    switch (layout) {
      case Layout::kSourceByColumn:
        row.push_back({x, y});
        break;
      case Layout::kSourceByRow:
        row.push_back({y, x});
        break;
      case Layout::kSourceByRowOverRuns:
        row.push_back({y, runs2[x]});
        break;
      case Layout::kRuns:
        row.push_back({runs1[x], runs2[x]});
        break;
    }
  }
  return row;
}

// Channels that differ from pixel to pixel and, across a layer, take every value.
uint32_t colourAt(uint32_t alpha, uint32_t x, uint32_t y) {
  return (alpha << 24) | ((255 - x) & 0xFF) << 16 | ((y * 3 + x) & 0xFF) << 8 | ((x * 7 + y * 13) & 0xFF);
}

const Layout kLayouts[] = {Layout::kSourceByColumn, Layout::kSourceByRow, Layout::kSourceByRowOverRuns, Layout::kRuns};

#if defined(__SSE2__)
TEST(PixelRowsDivide255, ExactForEverySixteenBitValue) {
  for (uint32_t x = 0; x < 65536; x += 8) {
    uint16_t in[8], out[8], next[8], outOfNext[8];
    for (uint32_t k = 0; k < 8; ++k) {
      in[k] = static_cast<uint16_t>(x + k);
      next[k] = static_cast<uint16_t>(x + k + 1);
    }
    Lanes128::store(reinterpret_cast<uint32_t*>(out),
                    kernels::divide255<Lanes128>(Lanes128::load(reinterpret_cast<const uint32_t*>(in))));
    Lanes128::store(reinterpret_cast<uint32_t*>(outOfNext),
                    kernels::divide255OfNext<Lanes128>(Lanes128::load(reinterpret_cast<const uint32_t*>(next))));
    for (uint32_t k = 0; k < 8; ++k) {
      ASSERT_EQ(out[k], (x + k) / 255) << x + k;
      // Given x + 1, every x whose successor fits in the lane.
      if (x + k < 65535) ASSERT_EQ(outOfNext[k], (x + k) / 255) << x + k;
    }
  }
}

TEST(PixelRowsChoice, TakesAvx2WhereTheProcessorHasIt) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
  ASSERT_NE(pixelRows(PixelPath::kAvx2), nullptr);
  EXPECT_EQ(&pixelRows(), pixelRows(PixelPath::kAvx2));
}
#endif

TEST(PixelRows, SourceOverFollowsTheRuleForEveryAlphaPair) {
  for (const Path& path : paths()) {
    for (Layout layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << path.name << ", layout " << static_cast<int>(layout));
      std::vector<uint32_t> source(kSide), destination(kSide), expected(kSide);
      for (uint32_t y = 0; y < kSide; ++y) {
        const std::vector<AlphaPair> alphas = alphaRow(layout, y);
        for (uint32_t x = 0; x < kSide; ++x) {
          const AlphaPair a = alphas[x];
          source[x] = colourAt(a.source, x, y);
          destination[x] = colourAt(a.destination, y, x);
          expected[x] = testsupport::sourceOverByTheRule(source[x], destination[x]);
        }
        inPieces(y, [&](int start, int count) {
          path.rows->sourceOver(destination.data() + start, source.data() + start, count);
        });
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(destination[x], expected[x]) << x << "," << y;
      }
    }
  }
}

// Onto opaque pixels the form that passes clear sources over gives source over's bits for
// every source alpha and channel, whatever the pieces; a destination it must not read is
// not needed for them.
TEST(PixelRows, SourceOverOpaqueGivesSourceOverOntoOpaquePixels) {
  for (const Path& path : paths()) {
    for (Layout layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << path.name << ", layout " << static_cast<int>(layout));
      std::vector<uint32_t> source(kSide), destination(kSide), expected(kSide);
      for (uint32_t y = 0; y < kSide; ++y) {
        const std::vector<AlphaPair> alphas = alphaRow(layout, y);
        for (uint32_t x = 0; x < kSide; ++x) {
          source[x] = colourAt(alphas[x].source, x, y);
          destination[x] = colourAt(255, y, x + alphas[x].destination);
          expected[x] = testsupport::sourceOverByTheRule(source[x], destination[x]);
        }
        inPieces(y, [&](int start, int count) {
          path.rows->sourceOverOpaque(destination.data() + start, source.data() + start, count);
        });
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(destination[x], expected[x]) << x << "," << y;
      }
    }
  }
}

TEST(PixelRows, TransfersFollowTheirRulesForEveryAlphaAndChannel) {
  for (const Path& path : paths()) {
    for (Layout layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << path.name << ", layout " << static_cast<int>(layout));
      std::vector<uint32_t> layer(kSide), background(kSide), premultiplied(kSide), overBackground(kSide),
          streamed(kSide);
      for (uint32_t y = 0; y < kSide; ++y) {
        const std::vector<AlphaPair> alphas = alphaRow(layout, y);
        for (uint32_t x = 0; x < kSide; ++x) {
          const AlphaPair a = alphas[x];
          layer[x] = colourAt(a.source, x, y);
          // The background's own alpha plays no part.
          background[x] = colourAt(a.destination, y, x);
        }
        inPieces(y, [&](int start, int count) {
          path.rows->premultiply(premultiplied.data() + start, layer.data() + start, count);
          path.rows->overBackground(overBackground.data() + start, layer.data() + start, background.data() + start,
                                    count);
          path.rows->overBackgroundStreamed(streamed.data() + start, layer.data() + start, background.data() + start,
                                            count);
        });
        for (int x = 0; x < kSide; ++x) {
          ASSERT_EQ(premultiplied[x], premultiplyByTheRule(layer[x])) << x << "," << y;
          ASSERT_EQ(overBackground[x], overBackgroundByTheRule(layer[x], background[x])) << x << "," << y;
          ASSERT_EQ(streamed[x], overBackground[x]) << x << "," << y;
        }
      }
    }
  }
}

TEST(PixelRows, OverColourFollowsTheRuleForEveryPairOfAlphas) {
  // Callers pass opaque colours, but the rule holds for every colour alpha.
  constexpr int kRows = 8;
  for (const Path& path : paths()) {
    SCOPED_TRACE(path.name);
    std::vector<uint32_t> layer(kSide), out(kSide);
    for (uint32_t colourAlpha = 0; colourAlpha < 256; ++colourAlpha) {
      const uint32_t colour = colourAt(colourAlpha, colourAlpha * 5, 255 - colourAlpha);
      for (uint32_t y = 0; y < kRows; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) layer[x] = colourAt(x, x + 31 * y, y * 29 + colourAlpha);
        inPieces(static_cast<int>(y + colourAlpha), [&](int start, int count) {
          path.rows->overColour(out.data() + start, layer.data() + start, count, colour);
        });
        for (int x = 0; x < kSide; ++x) {
          ASSERT_EQ(out[x], overColourByTheRule(layer[x], colour)) << "colour alpha " << colourAlpha << ", " << x;
        }
      }
    }
  }
}

// Rows of flat runs: one source pixel over destinations of one alpha whose channels vary
// from pixel to pixel, so that a kernel reusing a flat source's terms, or skipping a clear
// run, against the wrong destination shows. Each row is handed over whole, split at every
// offset below 9 (unaligned starts and ends), and pixel by pixel.
struct Run {
  int length;
  uint32_t source, destinationAlpha;
};
struct FlatRowCase {
  const char* name;
  std::vector<Run> runs;
};

const FlatRowCase kFlatRows[] = {
    {"all clear over every kind of pixel", {{9, 0x00123456u, 255}, {7, 0x00123456u, 0}, {11, 0x00123456u, 90}}},
    {"all zero over every kind of pixel", {{13, 0, 0}, {6, 0, 255}, {17, 0, 1}}},
    {"clear run with unaligned ends", {{3, 0x80A0B0C0u, 255}, {29, 0x00FFFFFFu, 255}, {5, 0x80A0B0C0u, 255}}},
    {"long clear runs ending at a pixel of ink",
     {{3, 0x80A0B0C0u, 255}, {150, 0x00FFFFFFu, 255}, {1, 0xFF102030u, 255}, {70, 0, 255}, {2, 0x01A0B0C0u, 255},
      {37, 0, 255}}},
    {"clear run over bare pixels", {{5, 0x80A0B0C0u, 255}, {21, 0, 0}, {6, 0x80A0B0C0u, 255}}},
    {"flat translucent, the destination not opaque midway",
     {{40, 0x80204060u, 255}, {1, 0x80204060u, 64}, {3, 0x80204060u, 0}, {21, 0x80204060u, 255}}},
    {"flat colour changing midway", {{13, 0x80204060u, 255}, {19, 0x40FF0080u, 255}, {9, 0xC0010203u, 255}}},
    {"flat translucent, clear, the same again", {{16, 0x80204060u, 255}, {8, 0, 255}, {24, 0x80204060u, 255}}},
    {"flat opaque over translucent", {{10, 0xFF204060u, 255}, {20, 0xFF204060u, 128}, {10, 0x01020304u, 255}}},
    {"flat translucent over bare then partial", {{12, 0x7F102030u, 0}, {12, 0x7F102030u, 200}}},
    {"one pixel", {{1, 0x80204060u, 255}}},
    {"one clear pixel over a bare one", {{1, 0, 0}}},
};

struct FlatRow {
  std::vector<uint32_t> source, destination;
};

FlatRow flatRow(const FlatRowCase& c) {
  FlatRow row;
  uint32_t x = 0;
  for (const Run& run : c.runs) {
    for (int k = 0; k < run.length; ++k, ++x) {
      row.source.push_back(run.source);
      row.destination.push_back(colourAt(run.destinationAlpha, x * 5 + 1, x));
    }
  }
  return row;
}

// The row in the given pieces: split at offset (0: whole), or one pixel at a time.
void splitRow(int width, int offset, bool pixelByPixel, const std::function<void(int start, int count)>& piece) {
  if (pixelByPixel) {
    for (int x = 0; x < width; ++x) piece(x, 1);
    return;
  }
  const int split = std::min(offset, width);
  if (split > 0) piece(0, split);
  if (split < width) piece(split, width - split);
}

// A row of 40 clear pixels with colour bits (two whole groups of four SSE2 registers and a
// tail), then with one pixel of alpha 1 at each kind of place.
TEST(PixelRowsClear, OnePixelThatIsNotClearAnywhereMakesTheRowNotClear) {
  const std::vector<uint32_t> clear(40, 0x00FFFFFFu);
  EXPECT_TRUE(isClearRow(clear.data(), 40));
  EXPECT_TRUE(isClearRow(clear.data(), 0));
  for (int at : {0, 15, 16, 31, 32, 39}) {
    std::vector<uint32_t> row = clear;
    row[at] = 0x01000000u;
    EXPECT_FALSE(isClearRow(row.data(), 40)) << at;
    EXPECT_TRUE(isClearRow(row.data(), at)) << at;
  }
}

// The destination with every alpha made 255, for the form that requires opaque pixels.
std::vector<uint32_t> opaqueCopy(std::vector<uint32_t> pixels) {
  for (uint32_t& p : pixels) p |= 0xFF000000u;
  return pixels;
}

TEST(PixelRows, FlatAndClearRunsFollowTheRules) {
  for (const Path& path : paths()) {
    for (const FlatRowCase& c : kFlatRows) {
      const FlatRow row = flatRow(c);
      const int width = static_cast<int>(row.source.size());
      for (int offset = 0; offset <= 9; ++offset) {
        const bool pixelByPixel = offset == 9;
        SCOPED_TRACE(::testing::Message() << path.name << ", " << c.name << ", split " << offset);
        std::vector<uint32_t> over = row.destination, overOpaque = opaqueCopy(row.destination),
                              overBackground(row.source.size()), streamed(row.source.size());
        splitRow(width, offset, pixelByPixel, [&](int start, int count) {
          path.rows->sourceOver(over.data() + start, row.source.data() + start, count);
          path.rows->sourceOverOpaque(overOpaque.data() + start, row.source.data() + start, count);
          path.rows->overBackground(overBackground.data() + start, row.source.data() + start,
                                    row.destination.data() + start, count);
          path.rows->overBackgroundStreamed(streamed.data() + start, row.source.data() + start,
                                            row.destination.data() + start, count);
        });
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(over[x], testsupport::sourceOverByTheRule(row.source[x], row.destination[x])) << x;
          ASSERT_EQ(overOpaque[x], testsupport::sourceOverByTheRule(row.source[x], row.destination[x] | 0xFF000000u))
              << x;
          ASSERT_EQ(overBackground[x], overBackgroundByTheRule(row.source[x], row.destination[x])) << x;
          ASSERT_EQ(streamed[x], overBackground[x]) << x;
        }
      }
    }
  }
}

// Every form against the scalar one on the edges: alphas 0, 1, 254 and 255 (and one
// between) on both sides, rows whose width is no multiple of a register or of a block of
// two, starting at every offset within a 32-byte line. Each case is one source pattern
// over one destination pattern, the patterns cycling through the listed pixels.
struct EdgeCase {
  const char* name;
  std::vector<uint32_t> source, destination;
};

const EdgeCase kEdgeCases[] = {
    {"clear over every alpha", {0x00000000u, 0x00FFFFFFu}, {0xFF123456u, 0xFE123456u, 0x01ABCDEFu, 0x00ABCDEFu}},
    {"opaque over every alpha", {0xFF0080FFu, 0xFFFFFFFFu}, {0xFF123456u, 0x01ABCDEFu, 0x00ABCDEFu, 0xFE000000u}},
    {"alpha 1 over opaque", {0x01FFFFFFu, 0x01000000u, 0x01808080u}, {0xFF000000u, 0xFFFFFFFFu, 0xFF7F807Fu}},
    {"alpha 254 over opaque", {0xFEFFFFFFu, 0xFE000000u, 0xFE010203u}, {0xFFFFFFFFu, 0xFF000000u, 0xFFFEFDFCu}},
    {"alpha 1 and 254 over alpha 1 and 254",
     {0x01FFFFFFu, 0xFE000000u, 0x80FF00FFu},
     {0xFE00FF00u, 0x01FFFFFFu, 0x01000000u, 0xFEFFFFFFu}},
    {"mixed alphas over mixed alphas",
     {0x00000000u, 0x01010101u, 0x80808080u, 0xFEFEFEFEu, 0xFFFFFFFFu},
     {0xFF102030u, 0x00405060u, 0xFE708090u, 0x01A0B0C0u}},
    {"flat translucent over opaque", {0x802060A0u}, {0xFF000000u, 0xFFFFFFFFu, 0xFF0F1E2Du, 0xFFF0E1D2u}},
};

TEST(PixelRows, EveryFormGivesTheScalarBitsAtTheEdges) {
  const PixelRows& scalar = *pixelRows(PixelPath::kScalar);
  constexpr uint32_t kColour = 0xFFF8F4E8u;
  const int kWidths[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 65};
  for (const Path& path : paths()) {
    for (const EdgeCase& c : kEdgeCases) {
      for (int width : kWidths) {
        for (int offset = 0; offset < 8; ++offset) {
          SCOPED_TRACE(::testing::Message() << path.name << ", " << c.name << ", width " << width << ", offset "
                                            << offset);
          // 32-byte aligned storage, so that offset sets the row's place within a line.
          alignas(32) uint32_t source[80], destination[80], expected[80], out[80], want[80];
          for (int x = 0; x < 80; ++x) {
            source[x] = c.source[static_cast<size_t>(x) % c.source.size()];
            destination[x] = c.destination[static_cast<size_t>(x) % c.destination.size()];
          }
          std::copy(destination, destination + 80, expected);
          std::copy(destination, destination + 80, out);
          scalar.sourceOver(expected + offset, source + offset, width);
          path.rows->sourceOver(out + offset, source + offset, width);
          ASSERT_TRUE(std::equal(out, out + 80, expected)) << "source over";
          for (int x = 0; x < 80; ++x) expected[x] = out[x] = destination[x] | 0xFF000000u;
          scalar.sourceOver(expected + offset, source + offset, width);
          path.rows->sourceOverOpaque(out + offset, source + offset, width);
          ASSERT_TRUE(std::equal(out, out + 80, expected)) << "source over opaque pixels";

          const auto sameAsScalar = [&](const char* what, const std::function<void(const PixelRows&, uint32_t*)>& run) {
            std::fill(out, out + 80, 0x5A5A5A5Au);
            std::fill(want, want + 80, 0x5A5A5A5Au);
            run(scalar, want + offset);
            run(*path.rows, out + offset);
            // The pixels around the row stay as they were.
            ASSERT_TRUE(std::equal(out, out + 80, want)) << what;
          };
          sameAsScalar("premultiply", [&](const PixelRows& r, uint32_t* to) {
            r.premultiply(to, source + offset, width);
          });
          sameAsScalar("over colour", [&](const PixelRows& r, uint32_t* to) {
            r.overColour(to, source + offset, width, kColour);
          });
          sameAsScalar("over background", [&](const PixelRows& r, uint32_t* to) {
            r.overBackground(to, source + offset, destination + offset, width);
          });
          sameAsScalar("over background, streamed", [&](const PixelRows& r, uint32_t* to) {
            r.overBackgroundStreamed(to, source + offset, destination + offset, width);
          });
        }
      }
    }
  }
}


// The transfer with the record of held lines against the plain one, for layers of the
// shapes a display sees, each transferred in turn with clear layers between: after every
// transfer the display holds the plain transfer's pixels (a line left alone where it
// still holds its background, the background back where a line was erased) and the
// record holds exactly the lines whose layer pixels are all clear. Every form, plain and
// streamed; rows of lines start 32-byte aligned and one line in.
struct LayerShape {
  const char* name;
  uint32_t (*pixel)(int x, int y);
};

const LayerShape kLayerShapes[] = {
    {"clear, with colour bits", [](int, int) { return 0x00FFFFFFu; }},
    {"ink bands with soft edges",
     [](int x, int y) {
       const int band = (x + y * 7) % 40;
       if (band >= 12) return 0x00000000u;
       const int edge = std::min(band, 11 - band);
       return edge >= 3 ? 0xFF2060A0u : (static_cast<uint32_t>(60 + 60 * edge) << 24) | 0x2060A0u;
     }},
    {"one pixel of alpha 1 in clear lines", [](int x, int y) { return x == y % 64 ? 0x01000000u : 0x00ABCDEFu; }},
    {"a stroke every 20 lines, and one after 17", [](int x, int y) {
       const int line = x / kHeldLine;
       return (line + y) % 20 == 3 || line == 37 ? 0xC0203040u : 0x00000000u;
     }},
    {"a flat translucent colour", [](int, int) { return 0x802060A0u; }},
    {"opaque", [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 131 + y); }},
    {"translucent of varying colour", [](int x, int y) { return colourAt(128, static_cast<uint32_t>(x), static_cast<uint32_t>(y)); }},
    {"runs of alpha 0, 1, 128, 254 and 255",
     [](int x, int y) {
       const uint32_t a = alphaRuns(static_cast<uint32_t>(y))[static_cast<size_t>(x % kSide)];
       return colourAt(a, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
     }},
};

TEST(PixelRows, HeldLinesGiveThePlainTransfersPixels) {
  // Rows long enough for runs of clear lines both shorter and longer than the kernels
  // write all the same.
  constexpr int kLines = 40, kRows = 8, kWidth = kLines * kHeldLine;
  std::vector<std::vector<uint32_t>> pictures;  // each shape's rows, once
  for (const LayerShape& shape : kLayerShapes) {
    pictures.emplace_back();
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kWidth; ++x) pictures.back().push_back(shape.pixel(x, y));
    }
  }
  for (const Path& path : paths()) {
    for (const bool streamed : {false, true}) {
      for (const int offset : {0, kHeldLine}) {
        SCOPED_TRACE(::testing::Message() << path.name << (streamed ? ", streamed" : "") << ", offset " << offset);
        // 64-byte aligned rows: a row starts at a cache line, or one line in.
        constexpr int kStride = kWidth + 4 * kHeldLine;
        alignas(64) static uint32_t display[kRows * kStride], plain[kRows * kStride];
        std::vector<uint32_t> layer(kRows * kStride), background(kRows * kStride);
        std::vector<uint8_t> held(kRows * kLines, 0);
        for (int i = 0; i < kRows * kStride; ++i) {
          display[i] = plain[i] = 0xDEADBEEFu;
          background[static_cast<size_t>(i)] = static_cast<uint32_t>(i) * 2654435761u >> (i % 3);
        }
        std::vector<size_t> order;
        for (size_t shape = 0; shape < pictures.size(); ++shape) order.insert(order.end(), {0, shape, shape, 0, 0});
        for (const size_t shape : order) {
          SCOPED_TRACE(kLayerShapes[shape].name);
          for (int y = 0; y < kRows; ++y) {
            std::copy_n(pictures[shape].begin() + y * kWidth, kWidth, layer.begin() + y * kStride + offset);
          }
          for (int y = 0; y < kRows; ++y) {
            const int at = y * kStride + offset;
            const auto run = streamed ? path.rows->overBackgroundHeldStreamed : path.rows->overBackgroundHeld;
            run(display + at, layer.data() + at, background.data() + at, kLines, held.data() + y * kLines);
            path.rows->overBackground(plain + at, layer.data() + at, background.data() + at, kWidth);
          }
          ASSERT_TRUE(std::equal(display, display + kRows * kStride, plain));
          for (int y = 0; y < kRows; ++y) {
            for (int line = 0; line < kLines; ++line) {
              const uint32_t* from = layer.data() + y * kStride + offset + line * kHeldLine;
              const bool allClear = std::all_of(from, from + kHeldLine, [](uint32_t p) { return p >> 24 == 0; });
              ASSERT_EQ(held[static_cast<size_t>(y * kLines + line)], allClear ? 1 : 0) << y << ", line " << line;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace bitmap
}  // namespace quillora
