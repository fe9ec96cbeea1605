/*
 * Checks the contrast arithmetic at known end points, then the choice between a preferred link
 * colour and the dark blue. The table depends on the same contrast function that the first test
 * pins down.
 */
#include "platform/gui/LinkColour.h"

#include <gtest/gtest.h>

namespace quillora::gui {
namespace {

// Packs red into the low byte, the order relativeLuminance reads.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(LinkColour, ContrastRunsFromAlikeToBlackOnWhiteInEitherOrder) {
  EXPECT_DOUBLE_EQ(contrastRatio(0x000000, 0xFFFFFF), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(0xFFFFFF, 0x000000), 21.0);
  EXPECT_DOUBLE_EQ(contrastRatio(rgb(120, 30, 200), rgb(120, 30, 200)), 1.0);
  // Colour values hold red in the low byte: red is the brighter of pure red and pure blue.
  EXPECT_NEAR(relativeLuminance(rgb(255, 0, 0)), 0.2126, 1e-9);
  // A pure channel at full strength is 1 in linear light, so each luminance equals that channel's
  // weight.
  EXPECT_NEAR(relativeLuminance(rgb(0, 0, 255)), 0.0722, 1e-9);
  EXPECT_NEAR(relativeLuminance(rgb(0, 255, 0)), 0.7152, 1e-9);
}

TEST(LinkColour, KeepsTheSystemColourWhereItReadsElseTheDarkLinkBlue) {
  struct Case {
    const char* what;
    uint32_t preferred, back, expected;
  };
  // Dark grey on black has a contrast of about 1.9 against about 3.8 for the blue, so the blue
  // wins though it also misses 4.5. White on mid grey reaches about 4.48, just under the limit,
  // but the blue manages only about 1.2 there.
  const Case kCases[] = {
      {"the usual link blue on the button face", rgb(0, 102, 204), rgb(240, 240, 240), rgb(0, 102, 204)},
      {"navy on white", rgb(0, 0, 128), rgb(255, 255, 255), rgb(0, 0, 128)},
      {"pale grey on a light page", rgb(224, 224, 224), rgb(245, 245, 245), kDarkLinkBlue},
      {"the back colour itself", rgb(212, 208, 200), rgb(212, 208, 200), kDarkLinkBlue},
      {"yellow on white", rgb(255, 255, 0), rgb(255, 255, 255), kDarkLinkBlue},
      {"light blue on a dark back", rgb(102, 178, 255), rgb(32, 32, 32), rgb(102, 178, 255)},
      {"dark grey on black: the blue reads better", rgb(60, 60, 60), rgb(0, 0, 0), kDarkLinkBlue},
      {"white on mid grey, just short, still beats the blue", rgb(255, 255, 255), rgb(119, 119, 119),
       rgb(255, 255, 255)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readableLinkColour(c.preferred, c.back), c.expected);
  }
  EXPECT_GE(contrastRatio(kDarkLinkBlue, rgb(245, 245, 245)), kReadableContrast) << "the blue reads on a light page";
}

}  // namespace
}  // namespace quillora::gui
