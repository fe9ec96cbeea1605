// RGB32 to I420: the colour formula on known colours, the row order, each scaling road
// (1:1, 2:1 box, bilinear) on pictures whose result is known, and the refused inputs.
#include "platform/record/media/Rgb32ToI420.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::media {
namespace {

// The members stand in the byte order of an RGB32 pixel in memory.
struct Bgr {
  uint8_t b, g, r;
};

// A width x height picture, top row first, every pixel from f(x, y).
template <typename F>
std::vector<uint8_t> picture(int32_t width, int32_t height, F f) {
  std::vector<uint8_t> p(static_cast<size_t>(width) * height * 4);
  // f is called row by row, left to right. The generators below that carry a seed depend on this
  // order for the same picture each time.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const Bgr c = f(x, y);
      uint8_t* q = &p[(static_cast<size_t>(y) * width + x) * 4];
      // The fourth byte has no part in the colour formula; a value other than 0 makes it show if
      // it leaks into a result.
      q[0] = c.b, q[1] = c.g, q[2] = c.r, q[3] = 0xAA;
    }
  }
  return p;
}

// The result points into p without owning it, so p must live as long as the picture is used. Rows
// are packed, with no padding.
Rgb32Picture of(const std::vector<uint8_t>& p, int32_t width, int32_t height, bool bottomUp = false) {
  return {p.data(), p.size(), width, height, width * 4, bottomUp};
}

// For even output sizes only: i420Size returns 0 for an odd side, the buffer is then empty and the
// conversion refuses it.
std::vector<uint8_t> convert(const Rgb32Picture& source, int32_t w, int32_t h) {
  std::vector<uint8_t> out(i420Size(w, h));
  EXPECT_TRUE(rgb32ToI420(source, w, h, out.data(), out.size()));
  return out;
}

TEST(Rgb32ToI420, KnownColoursGiveTheirLimitedRangeValues) {
  struct Case {
    const char* what;
    Bgr colour;
    uint8_t y, u, v;
  };
  // White: 220 * 255 + 128 = 56228, shifted by 8 is 219, plus 16 is 235. The chroma weights add up
  // to 0, so greys give 128. Negative sums round downwards: U of red is (-9690 + 128) >> 8 = -38,
  // so 90.
  const Case cases[] = {
      {"white", {255, 255, 255}, 235, 128, 128},
      {"black", {0, 0, 0}, 16, 128, 128},
      {"red", {0, 0, 255}, 82, 90, 240},
      {"green", {0, 255, 0}, 144, 54, 34},
      {"blue", {255, 0, 0}, 41, 240, 110},
  };
  for (const Case& c : cases) {
    const auto p = picture(2, 2, [&](int, int) { return c.colour; });
    const auto out = convert(of(p, 2, 2), 2, 2);
    // A 2 x 2 picture is six bytes: four of Y, then one U and one V.
    EXPECT_EQ(out, (std::vector<uint8_t>{c.y, c.y, c.y, c.y, c.u, c.v})) << c.what;
  }
}

TEST(Rgb32ToI420, ChromaComesFromTheBlockAverageAndLumaFromEachPixel) {
  // One block: red, white / black, blue. Averages: B (0+255+0+255)/4 = 127, G 255/4 = 63,
  // R (255+255)/4 = 127.
  const Bgr block[2][2] = {{{0, 0, 255}, {255, 255, 255}}, {{0, 0, 0}, {255, 0, 0}}};
  const auto p = picture(2, 2, [&](int x, int y) { return block[y][x]; });
  const auto out = convert(of(p, 2, 2), 2, 2);
  EXPECT_EQ(out[0], 82);
  EXPECT_EQ(out[1], 235);
  EXPECT_EQ(out[2], 16);
  EXPECT_EQ(out[3], 41);
  // This comes to (4864 >> 8) + 128 = 147, and V below to (6144 >> 8) + 128 = 152. The averages
  // drop their fraction: 510 / 4 counts as 127.
  EXPECT_EQ(out[4], ((112 * 127 - 74 * 63 - 38 * 127 + 128) >> 8) + 128);
  EXPECT_EQ(out[5], ((112 * 127 - 94 * 63 - 18 * 127 + 128) >> 8) + 128);
}

TEST(Rgb32ToI420, EveryPixelOfAVariedPictureFollowsTheFormula) {
  // 22 wide: the eight-pixel rows of the vector form and a tail of the plain one.
  const int32_t w = 22, h = 6;
  // A fixed seed repeats the same picture on every run. The colours skip the lowest byte of the
  // seed, as the low bits of such a generator repeat after few steps.
  uint32_t seed = 7;
  const auto p = picture(w, h, [&](int, int) {
    seed = seed * 1103515245u + 12345u;
    return Bgr{uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)};
  });
  const auto out = convert(of(p, w, h), w, h);
  // c is the byte within the pixel: 0 is B, 1 is G and 2 is R.
  auto at = [&](int x, int y, int c) { return int{p[(static_cast<size_t>(y) * w + x) * 4 + c]}; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int expected = ((66 * at(x, y, 2) + 129 * at(x, y, 1) + 25 * at(x, y, 0) + 128) >> 8) + 16;
      ASSERT_EQ(out[y * w + x], expected) << x << ", " << y;
    }
  }
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      int sum[3] = {};
      // The sums are not negative, so / 4 gives the same as the converter's >> 2.
      for (int c = 0; c < 3; ++c) sum[c] = (at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c)) / 4;
      const size_t chroma = static_cast<size_t>(y / 2) * (w / 2) + x / 2;
      ASSERT_EQ(out[w * h + chroma], ((112 * sum[0] - 74 * sum[1] - 38 * sum[2] + 128) >> 8) + 128) << x << ", " << y;
      // V starts after Y and U: 132 + 33 = 165, which is w * h * 5 / 4. This form holds only for
      // even sides.
      ASSERT_EQ(out[w * h * 5 / 4 + chroma], ((112 * sum[2] - 94 * sum[1] - 18 * sum[0] + 128) >> 8) + 128);
    }
  }
}

TEST(Rgb32ToI420, BottomUpRowsGiveTheSamePictureAsTopDown) {
  const int32_t w = 8, h = 6;
  const auto topDown = picture(w, h, [](int x, int y) { return Bgr{uint8_t(x * 30), uint8_t(y * 40), 90}; });
  // The same picture stored bottom row first.
  std::vector<uint8_t> bottomUp(topDown.size());
  for (int32_t y = 0; y < h; ++y) {
    // Only the order of the rows is turned round; the pixels within a row keep theirs.
    std::copy_n(&topDown[static_cast<size_t>(y) * w * 4], w * 4, &bottomUp[static_cast<size_t>(h - 1 - y) * w * 4]);
  }
  // One size for each road: 8 x 6 is 1:1, 4 x 2 is the half size 4 x 3 rounded down to even, and 6
  // x 4 is bilinear.
  for (const auto& size : {std::pair{8, 6}, std::pair{4, 2}, std::pair{6, 4}}) {
    EXPECT_EQ(convert(of(topDown, w, h), size.first, size.second),
              convert(of(bottomUp, w, h, true), size.first, size.second))
        << size.first << " x " << size.second;
  }
}

TEST(Rgb32ToI420, AStrideWiderThanTheRowIsSkipped) {
  const auto tight = picture(4, 2, [](int x, int) { return Bgr{uint8_t(x * 60), 0, 0}; });
  // Each row has 16 bytes of pixels and 8 of padding. A converter that stepped by the width would
  // take the 0x77 bytes for the start of the second row.
  std::vector<uint8_t> padded(2 * 24, 0x77);
  for (int y = 0; y < 2; ++y) std::copy_n(&tight[y * 16], 16, &padded[y * 24]);
  Rgb32Picture source{padded.data(), padded.size(), 4, 2, 24, false};
  EXPECT_EQ(convert(source, 4, 2), convert(of(tight, 4, 2), 4, 2));
}

TEST(Rgb32ToI420, AnOddSourceKeepsItsEvenPartOneToOne) {
  // 5 x 3: the last column and row are left out, the rest is not scaled.
  const auto odd = picture(5, 3, [](int x, int y) { return Bgr{uint8_t(x * 50), uint8_t(y * 80), 10}; });
  const auto even = picture(4, 2, [](int x, int y) { return Bgr{uint8_t(x * 50), uint8_t(y * 80), 10}; });
  EXPECT_EQ(convert(of(odd, 5, 3), 4, 2), convert(of(even, 4, 2), 4, 2));
}

// The AVI road's streams may have odd sides: chroma covers the whole 2 x 2 blocks, the
// last column or row has luma only, and nothing is written past the planes.
TEST(Rgb32ToI420, AnOddOutputHasLumaOnlyInItsLastColumnOrRow) {
  struct Case {
    int32_t sourceW, sourceH, w, h;
  };
  const Case cases[] = {
      {3, 3, 3, 3}, {5, 2, 5, 2}, {2, 5, 2, 5},  // 1:1
      {1, 1, 1, 1},                              // no chroma at all
      {10, 6, 5, 3},                             // 2 x 2 boxes
      {30, 18, 7, 5},                            // bilinear
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceW << " x " << c.sourceH << " to " << c.w << " x " << c.h);
    uint32_t seed = 11;
    const auto p = picture(c.sourceW, c.sourceH, [&](int, int) {
      seed = seed * 1103515245u + 12345u;
      return Bgr{uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24)};
    });
    const size_t size = i420SizeOddEdges(c.w, c.h);
    // Halving drops the odd pixel: 3 x 3 needs 9 bytes of luma and one each of U and V, 11 in all.
    ASSERT_EQ(size, static_cast<size_t>(c.w) * c.h + 2 * static_cast<size_t>(c.w / 2) * (c.h / 2));
    std::vector<uint8_t> out(size + 8, 0xEE);  // planes, then guard bytes
    // The call is told of size bytes only, so the eight guard bytes lie outside the buffer it may
    // use.
    ASSERT_TRUE(rgb32ToI420(of(p, c.sourceW, c.sourceH), c.w, c.h, out.data(), size));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<ptrdiff_t>(size), out.end()),
              std::vector<uint8_t>(8, 0xEE));
    // Scaled cases stop here, as their pixels have no direct counterpart in the source.
    if (c.w != c.sourceW) continue;
    // 1:1: every pixel's luma from the formula, chroma as the picture's even part has it.
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const uint8_t* q = &p[(static_cast<size_t>(y) * c.w + x) * 4];
        ASSERT_EQ(out[static_cast<size_t>(y) * c.w + x], ((66 * q[2] + 129 * q[1] + 25 * q[0] + 128) >> 8) + 16)
            << x << ", " << y;
      }
    }
    const int32_t evenW = c.w & ~1, evenH = c.h & ~1;
    // 1 x 1 has no even part to convert, and its size check has already shown that it holds no
    // chroma.
    if (evenW == 0 || evenH == 0) continue;
    // Rounding the source's size down to even still selects the 1:1 road, so both conversions see
    // the same 2 x 2 blocks and must agree on chroma.
    const auto even = convert(of(p, c.sourceW, c.sourceH), evenW, evenH);
    const size_t chroma = static_cast<size_t>(evenW / 2) * (evenH / 2);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + c.w * c.h, out.begin() + static_cast<ptrdiff_t>(size)),
              std::vector<uint8_t>(even.begin() + evenW * evenH, even.begin() + evenW * evenH + 2 * chroma));
  }
}

TEST(Rgb32ToI420, HalfSizeAveragesEachTwoByTwoBox) {
  // Each 2 x 2 box of the source holds values whose rounded mean is known.
  const auto p = picture(8, 4, [](int x, int y) {
    // The largest value is 3 * 40 + 2 + 4 = 126, so nothing wraps in a byte.
    const uint8_t v = static_cast<uint8_t>((x / 2) * 40 + (x % 2) * 2 + (y % 2) * 4);
    return Bgr{v, v, v};
  });
  // Box k: 40k + (0 + 2 + 4 + 6) / 4 = 40k + 3 in every channel: grey.
  const auto halved = convert(of(p, 8, 4), 4, 2);
  const auto expected = picture(4, 2, [](int x, int) {
    const uint8_t v = static_cast<uint8_t>(x * 40 + 3);
    return Bgr{v, v, v};
  });
  // The expected picture already has the output size and goes through 1:1, so a difference can
  // come only from the box average.
  EXPECT_EQ(halved, convert(of(expected, 4, 2), 4, 2));
}

TEST(Rgb32ToI420, BilinearScalingKeepsFlatAreasAndOrderedRamps) {
  // A flat colour stays that colour at any size, down or up.
  const auto flat = picture(30, 18, [](int, int) { return Bgr{40, 160, 220}; });
  const auto flatSmall = picture(2, 2, [](int, int) { return Bgr{40, 160, 220}; });
  const auto reference = convert(of(flatSmall, 2, 2), 2, 2);
  // None of these is the full or half size of 30 x 18, so all of them go the bilinear road. Its
  // weights add up to 65536 in each pixel, which returns a flat value exactly.
  for (const auto& size : {std::pair{20, 12}, std::pair{22, 10}, std::pair{40, 24}, std::pair{16, 16}}) {
    const auto out = convert(of(flat, 30, 18), size.first, size.second);
    const size_t luma = static_cast<size_t>(size.first) * size.second;
    // In the six-byte reference, index 0 is a Y, 4 is the U and 5 is the V.
    for (size_t i = 0; i < luma; ++i) ASSERT_EQ(out[i], reference[0]) << size.first << " x " << size.second;
    for (size_t i = luma; i < luma * 5 / 4; ++i) ASSERT_EQ(out[i], reference[4]);
    for (size_t i = luma * 5 / 4; i < out.size(); ++i) ASSERT_EQ(out[i], reference[5]);
  }
  // A left-to-right ramp stays a ramp that spans the same ends (edges on edges).
  const auto ramp = picture(100, 4, [](int x, int) {
    const auto v = static_cast<uint8_t>(x * 255 / 99);
    return Bgr{v, v, v};
  });
  // The height is half of 4, but 36 is not half of 100, so the whole picture is scaled bilinearly.
  const auto out = convert(of(ramp, 100, 4), 36, 2);
  for (int x = 1; x < 36; ++x) EXPECT_GE(out[x], out[x - 1]) << x;
  // The ends are not exactly 16 and 235: the centre of the first output pixel lies about 0.89
  // source pixels in, between values 0 and 2, which gives a luma of 18. The margin of 4 allows for
  // this at both ends.
  EXPECT_LE(out[0], 16 + 4);
  EXPECT_GE(out[35], 235 - 4);
}

TEST(Rgb32ToI420, RefusesBadPicturesAndSizesWithoutWriting) {
  const auto p = picture(4, 4, [](int, int) { return Bgr{1, 2, 3}; });
  struct Case {
    const char* what;
    Rgb32Picture source;
    int32_t w, h;
    size_t outSize;
  };
  const Rgb32Picture good = of(p, 4, 4);
  // Changes one thing in a copy of the good picture, so each source case differs from a valid one
  // only in what its name says.
  auto with = [&](auto change) {
    Rgb32Picture s = good;
    change(s);
    return s;
  };
  // The short cases miss by one byte: 4 x 4 needs 16 + 8 = 24 bytes of output and 4 * 16 = 64 of
  // source. The two 2^31 cases only claim their size; the refusal has to come before any pixel is
  // touched, as the real buffers are tiny.
  const Case cases[] = {
      {"zero output", good, 0, 0, 64},
      {"negative output", good, -4, 4, 64},
      {"output buffer short", good, 4, 4, 23},
      {"output of 2^31 bytes", good, 32768, 16384, 64},
      {"no pixels", with([](Rgb32Picture& s) { s.pixels = nullptr; }), 4, 4, 64},
      {"zero source", with([](Rgb32Picture& s) { s.width = 0; }), 4, 4, 64},
      {"negative source", with([](Rgb32Picture& s) { s.height = -4; }), 4, 4, 64},
      {"stride short of a row", with([](Rgb32Picture& s) { s.stride = 12; }), 4, 4, 64},
      {"bytes short of the rows", with([](Rgb32Picture& s) { s.size = 4 * 16 - 1; }), 4, 4, 64},
      {"source of 2^31 bytes", with([](Rgb32Picture& s) { s.width = 65536, s.height = 8192, s.stride = 65536 * 4; }),
       4, 4, 64},
  };
  for (const Case& c : cases) {
    // The whole buffer is compared with its fill afterwards, so even a partial write before the
    // refusal would show.
    std::vector<uint8_t> out(64, 0x5A);
    EXPECT_FALSE(rgb32ToI420(c.source, c.w, c.h, out.data(), c.outSize)) << c.what;
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0x5A)) << c.what;
  }
  EXPECT_EQ(i420Size(32768, 16384), 0u);
  EXPECT_EQ(i420Size(1920, 1080), 1920u * 1080 * 3 / 2);
  EXPECT_EQ(i420Size(3, 4), 0u);  // encoders take even sizes only
  EXPECT_EQ(i420SizeOddEdges(3, 3), 9u + 2);
  EXPECT_EQ(i420SizeOddEdges(1920, 1080), 1920u * 1080 * 3 / 2);
  EXPECT_EQ(i420SizeOddEdges(32768, 16384), 0u);
}

}  // namespace
}  // namespace quillora::media
