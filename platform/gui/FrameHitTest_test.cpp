/*
 * Checks the frame's hit codes and button areas on one fixed window, mostly at the pixels on
 * either side of a boundary. The frame helper supplies the geometry, and the tables pair each
 * point with the code expected from it. Hit-test strips are measured from the window's edges at
 * 100 and 400, while the button areas are measured from the client edges at 108 and 392, so the
 * two sets of boundaries differ by the 8-pixel border.
 */
#include "platform/gui/FrameHitTest.h"

#include <gtest/gtest.h>

namespace quillora::gui {
namespace {

// A 300 x 250 window at (100, 50) with 8-pixel side and bottom borders and a caption of
// c = 22: the band is 30 high (a top margin as thick as the bottom border, then c).
FrameHitInput frame(bool thick, bool minMax, bool icon, bool rtl) {
  FrameHitInput f;
  // These numbers fix the boundaries used below: the top edge zone is y 50 to 57, half the band is
  // 15, and the strip is 6 * 22 = 132 wide, or 2 * 22 = 44 with close only.
  f.window = IRect(100, 50, 400, 300);
  f.content = IRect(108, 80, 392, 292);
  f.caption = 22;
  f.thickFrame = thick;
  f.minMaxBox = minMax;
  f.icon = icon;
  f.rtl = rtl;
  return f;
}

TEST(FrameHitTest, GridOfPointsOverEveryZone) {
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t ltr;  // thick frame, three buttons, an icon, left to right
    int32_t rtl;  // the same right to left
  };
  // Left to right the strip starts at 400 - 132 = 268 and the icon ends at 100 + 30 = 130;
  // mirrored, the strip ends at 232 and the icon starts at 370. Corners reach 15 pixels, so beside
  // the band the code changes at y = 65, and at the sides the bottom corners begin at y = 285.
  // Edge rows expect the same code in both directions because the sizing edges ignore rtl.
  const Case kCases[] = {
      {"top-left corner, top edge zone", 101, 51, kHitTopLeft, kHitTopLeft},
      {"top-right corner, top edge zone", 399, 51, kHitTopRight, kHitTopRight},
      {"top edge", 250, 51, kHitTop, kHitTop},
      {"beside the band, upper half, left", 103, 60, kHitTopLeft, kHitTopLeft},
      {"beside the band, upper half, right", 395, 60, kHitTopRight, kHitTopRight},
      {"beside the band, lower half, left", 103, 70, kHitLeft, kHitLeft},
      {"beside the band, lower half, right", 395, 70, kHitRight, kHitRight},
      {"trailing button", 380, 70, kHitCaptionButtons, kHitSysMenu},
      {"first pixel of the 6c strip", 268, 70, kHitCaptionButtons, kHitCaption},
      {"just before the strip", 267, 70, kHitCaption, kHitCaption},
      {"leading icon", 120, 70, kHitSysMenu, kHitCaptionButtons},
      {"icon's last pixel (band from the edge)", 130, 70, kHitSysMenu, kHitCaptionButtons},
      {"caption after the icon", 131, 70, kHitCaption, kHitCaptionButtons},
      {"caption mid", 250, 70, kHitCaption, kHitCaption},
      {"right-to-left strip's last pixel", 232, 70, kHitCaption, kHitCaptionButtons},
      {"right-to-left icon's first pixel", 370, 70, kHitCaptionButtons, kHitSysMenu},
      {"client", 250, 150, kHitClient, kHitClient},
      {"client's first row", 108, 80, kHitClient, kHitClient},
      {"left edge", 103, 150, kHitLeft, kHitLeft},
      {"right edge", 395, 150, kHitRight, kHitRight},
      {"left edge, lower half of the band's height from the bottom", 103, 290, kHitBottomLeft, kHitBottomLeft},
      {"right edge, near the bottom", 395, 288, kHitBottomRight, kHitBottomRight},
      {"bottom edge", 250, 295, kHitBottom, kHitBottom},
      {"bottom-left corner", 101, 299, kHitBottomLeft, kHitBottomLeft},
      {"bottom-right corner", 399, 299, kHitBottomRight, kHitBottomRight},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Both layouts use the same point, so a mirrored comparison that is off by one shows up beside
    // its left-to-right twin.
    EXPECT_EQ(hitTestFrame(frame(true, true, true, false), c.x, c.y), c.ltr);
    EXPECT_EQ(hitTestFrame(frame(true, true, true, true), c.x, c.y), c.rtl);
  }
}

TEST(FrameHitTest, StylesDecideTheStripTheIconAndTheEdges) {
  struct Case {
    const char* what;
    bool thick, minMax, icon, rtl;
    int32_t x, y;
    int32_t expected;
  };
  // With close only the strip begins at 400 - 44 = 356, or ends at 100 + 44 = 144 right to left.
  // Without a thick frame no sizing edge is tried, so the strip and the icon reach up into the top
  // corners, and the side and bottom borders answer kHitBorder.
  const Case kCases[] = {
      {"close only: the strip is 2c", false, false, false, false, 356, 70, kHitCaptionButtons},
      {"close only: where the others would be is caption", false, false, false, false, 355, 70, kHitCaption},
      {"close only, right to left", false, false, false, true, 144, 70, kHitCaptionButtons},
      {"close only, right to left, past the strip", false, false, false, true, 145, 70, kHitCaption},
      {"no icon: the leading end is caption", true, true, false, false, 120, 70, kHitCaption},
      {"fixed frame: the top-right corner is the strip", false, true, true, false, 399, 51, kHitCaptionButtons},
      {"fixed frame: the top-left corner is the icon", false, true, true, false, 101, 51, kHitSysMenu},
      {"fixed frame: the side border is border", false, true, true, false, 103, 150, kHitBorder},
      {"fixed frame: the bottom border is border", false, true, true, false, 250, 295, kHitBorder},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hitTestFrame(frame(c.thick, c.minMax, c.icon, c.rtl), c.x, c.y), c.expected);
  }
}

TEST(FrameHitTest, CaptionButtonAreasFromTheClientEdge) {
  // The client area reaches the window's top; the caption row ends at the content top.
  const IRect client(108, 50, 392, 292);
  struct Case {
    int32_t x, y;
    CaptionButton ltr;
    CaptionButton rtl;
  };
  // Left to right, close is [348, 392), maximize [304, 348) and minimize [260, 304). Right to
  // left, close is (108, 152], maximize (152, 196] and minimize (196, 240]. Rows come in pairs
  // around these limits, and the last four check the first and last caption rows and the pixels
  // just outside them.
  const Case kCases[] = {
      {391, 60, kCloseButton, kNoButton},    {392, 60, kNoButton, kNoButton},
      {348, 60, kCloseButton, kNoButton},    {347, 60, kMaximizeButton, kNoButton},
      {304, 60, kMaximizeButton, kNoButton}, {303, 60, kMinimizeButton, kNoButton},
      {260, 60, kMinimizeButton, kNoButton}, {259, 60, kNoButton, kNoButton},
      {108, 60, kNoButton, kNoButton},       {109, 60, kNoButton, kCloseButton},
      {152, 60, kNoButton, kCloseButton},    {153, 60, kNoButton, kMaximizeButton},
      {196, 60, kNoButton, kMaximizeButton}, {197, 60, kNoButton, kMinimizeButton},
      {240, 60, kNoButton, kMinimizeButton}, {241, 60, kNoButton, kNoButton},
      {391, 49, kNoButton, kNoButton},       {391, 80, kNoButton, kNoButton},
      {109, 79, kNoButton, kCloseButton},    {391, 50, kCloseButton, kNoButton},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    // All three areas are expected without any style being passed: the function reports an area
    // whether or not its button is present.
    EXPECT_EQ(captionButtonAt(client, 80, 22, false, c.x, c.y), c.ltr);
    EXPECT_EQ(captionButtonAt(client, 80, 22, true, c.x, c.y), c.rtl);
  }
}

TEST(FrameHitTest, NearTheButtonsIsThreeHalvesOfTheBandFromTheTrailingEdge) {
  // A reach of 45 covers x 348 to 391 left to right and 109 to 152 right to left; the client edge
  // itself is outside in both.
  const IRect client(108, 50, 392, 292);
  // (80 - 50) * 3 / 2 = 45.
  EXPECT_TRUE(nearCaptionButtons(client, 80, false, 348, 60));
  EXPECT_FALSE(nearCaptionButtons(client, 80, false, 347, 60));
  EXPECT_FALSE(nearCaptionButtons(client, 80, false, 392, 60));
  EXPECT_FALSE(nearCaptionButtons(client, 80, false, 380, 80));
  EXPECT_TRUE(nearCaptionButtons(client, 80, true, 152, 60));
  EXPECT_FALSE(nearCaptionButtons(client, 80, true, 153, 60));
  EXPECT_FALSE(nearCaptionButtons(client, 80, true, 108, 60));
}

}  // namespace
}  // namespace quillora::gui
