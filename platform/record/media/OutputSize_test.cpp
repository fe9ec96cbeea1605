// The output size rule: each type of Output_Resolution on real screen sizes, the even
// rounding, the by-height width that keeps the aspect, and every invalid case.
#include "platform/record/media/OutputSize.h"

#include <gtest/gtest.h>

namespace quillora::media {
namespace {

constexpr uint32_t kHalf = 0x10000000u, kByHeight = 0x20000000u, kCustom = 0x30000000u;

// Nothing is masked: a width above 0xFFF would run into the rule bits and a height above 0xFFFF
// into the width.
uint32_t custom(uint32_t w, uint32_t h) { return kCustom | w << 16 | h; }

TEST(OutputSize, EachRuleOnScreenSizes) {
  struct Case {
    const char* what;
    uint32_t v;
    int32_t srcW, srcH;
    int32_t w, h;
  };
  // By-height widths come from 2 * ((h * srcW + srcH) / (2 * srcH)). For 700 of 1920 x 1080 that
  // is 1345080 / 2160 = 622, so 1244. At the full height of 1367 x 768 it gives 684, so 1368,
  // which is past the rectangle and falls back to 1366. The last case, 32767 x 16384 x 4, is 65536
  // bytes below the limit.
  const Case cases[] = {
      {"whole", 0, 1920, 1080, 1920, 1080},
      {"unknown type: whole", 0x70000000u | 720, 1280, 800, 1280, 800},
      {"whole, odd sides rounded down", 0, 1367, 769, 1366, 768},
      {"half", kHalf, 1920, 1080, 960, 540},
      {"half of an odd width", kHalf, 1367, 768, 682, 384},
      {"half of 1366 x 766 is 683 x 383, rounded down", kHalf, 1366, 766, 682, 382},
      {"by height 720 of 1920 x 1080", kByHeight | 720, 1920, 1080, 1280, 720},
      {"by height 700 of 1920 x 1080 keeps 16:9", kByHeight | 700, 1920, 1080, 1244, 700},
      {"by height 720 of 1366 x 768 keeps the aspect", kByHeight | 720, 1366, 768, 1280, 720},
      {"by height 601 of 1024 x 768: even height", kByHeight | 601, 1024, 768, 800, 600},
      {"by height, the full height of an odd width", kByHeight | 768, 1367, 768, 1366, 768},
      {"by height, bits 16..27 ignored", kByHeight | 0x0ABC0000u | 540, 1920, 1080, 960, 540},
      {"custom", custom(1000, 800), 1920, 1080, 1000, 800},
      {"custom, odd sides rounded down", custom(1001, 701), 1920, 1080, 1000, 700},
      {"custom, the whole rectangle", custom(1920, 1080), 1920, 1080, 1920, 1080},
      {"custom, the smallest", custom(16, 16), 1920, 1080, 16, 16},
      {"whole, the largest frame below 2^31 bytes", 0, 32767, 16384, 32766, 16384},
  };
  for (const Case& c : cases) {
    const OutputSize s = computeOutputSize(c.v, c.srcW, c.srcH);
    EXPECT_TRUE(s.valid) << c.what;
    EXPECT_EQ(s.width, c.w) << c.what;
    EXPECT_EQ(s.height, c.h) << c.what;
  }
}

TEST(OutputSize, InvalidSizes) {
  struct Case {
    const char* what;
    uint32_t v;
    int32_t srcW, srcH;
  };
  // The comparison with the rectangle comes before the even rounding, so 1921 and 1081 are refused
  // although they would round down to sides that fit. The minimum is tested after the rounding:
  // half of 31 is 15, then 14, and 17 x 15 becomes 16 x 14. In the same way height 15 becomes 14
  // and fails. One more pixel of width than the largest valid frame, 32768 x 16384 x 4, is exactly
  // 2^31.
  const Case cases[] = {
      {"empty rectangle", 0, 0, 1080},
      {"negative rectangle", 0, 1920, -10},
      {"rectangle frame of 2^31 bytes", 0, 32768, 16384},
      {"by height 0", kByHeight, 1920, 1080},
      {"by height above the rectangle", kByHeight | 1081, 1920, 1080},
      {"by height 0xFFFF is not negative, but too tall", kByHeight | 0xFFFF, 1920, 1080},
      {"by height below 16", kByHeight | 15, 1920, 1080},
      {"custom width above the rectangle", custom(1921, 1080), 1920, 1080},
      {"custom height above the rectangle", custom(1920, 1081), 1920, 1080},
      {"custom height 0", custom(1000, 0), 1920, 1080},
      {"custom width 0", custom(0, 800), 1920, 1080},
      {"custom 15 x 15", custom(15, 15), 1920, 1080},
      {"custom 17 x 14: a side below 16", custom(17, 14), 1920, 1080},
      {"half of a 31 x 31 rectangle", kHalf, 31, 31},
      {"whole 1 x 1", 0, 1, 1},
      {"whole 17 x 15", 0, 17, 15},
  };
  for (const Case& c : cases) {
    const OutputSize s = computeOutputSize(c.v, c.srcW, c.srcH);
    // The sizes are printed so that a case accepted by mistake shows what it produced.
    EXPECT_FALSE(s.valid) << c.what << ": " << s.width << " x " << s.height;
  }
}

}  // namespace
}  // namespace quillora::media
