/*
 * Checks the bar geometry against worked numbers, with tables whose rows run under a SCOPED_TRACE
 * that tells which case failed. The first test covers the sizes on four monitors; later tests that
 * need a Scaled take it from a 1920 x 1080 screen at 96 dpi, where the pieces keep 50, 36 and 50
 * rows. The last test runs buttonsFor, stackFor, barRect and hitTest as one chain, so a band
 * height changed in just one of them shows up.
 */
#include "main/quicklauncher/LauncherGeometry.h"

#include <gtest/gtest.h>

namespace main::quicklauncher {
namespace {

const Rect kFullHd = {0, 0, 1920, 1080};

// Each size is truncated by itself. For 1280 x 600 the scale is 600 / 720, so 56 becomes 46 and 8
// becomes 6. slideRange then comes from those whole numbers, 46 - 12 - 8 = 26, where scaling 30
// directly would give 25.
TEST(LauncherGeometry, ScaleMarginsAndPiecesFollowTheMonitor) {
  const struct {
    const char* what;
    Rect screen;
    int32_t dpiY;
    int32_t a, b, width, top, middle, bottom, slideRange;
  } cases[] = {
      {"1920 x 1080 at 96 dpi is scale 1", kFullHd, 96, 5, 8, 56, 50, 36, 50, 30},
      {"a short screen shrinks the bar (36 x 600/720 is 30)", {0, 0, 1280, 600}, 96, 4, 6, 46, 41, 30, 41, 26},
      {"150% dpi grows it", {0, 0, 1280, 800}, 144, 7, 12, 84, 75, 54, 75, 46},
      {"a narrow portrait screen counts its width", {0, 0, 480, 800}, 96, 3, 5, 37, 33, 24, 33, 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Scaled s = scaleFor(c.screen, c.dpiY);
    EXPECT_EQ(s.a, c.a);
    EXPECT_EQ(s.b, c.b);
    EXPECT_EQ(s.pieceWidth, c.width);
    EXPECT_EQ(s.top, c.top);
    EXPECT_EQ(s.middle, c.middle);
    EXPECT_EQ(s.bottom, c.bottom);
    EXPECT_EQ(s.slideRange, c.slideRange);
    EXPECT_EQ(s.iconWidth, c.width - 2 * c.b);
    EXPECT_EQ(s.iconHeight, c.middle);
  }
}

TEST(LauncherGeometry, BarWidthAndShiftFollowTheSlide) {
  const Scaled s = scaleFor(kFullHd, 96);
  // Width and shift sum to 43 in every row. Slide 255 is still one pixel short, since 30 * 255 >>
  // 8 is 29; 256 is fully out.
  const struct {
    int32_t slide, width, shift;
  } cases[] = {{0, 13, 30}, {40, 17, 26}, {128, 28, 15}, {255, 42, 1}, {256, 43, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slide);
    EXPECT_EQ(barWidth(s, c.slide), c.width);
    EXPECT_EQ(slideShift(s, c.slide), c.shift);
  }
  // Anchor 675 with 50 + 36 rows above it and 50 below gives top 589 and bottom 725 for all three
  // rectangles; they differ only in their horizontal extent.
  const Stack stack = stackFor(kFullHd, s, 0.625f, 3);
  const Rect left = barRect(kFullHd, s, stack, 1, 0);
  const Rect right = barRect(kFullHd, s, stack, 0, 256);
  EXPECT_EQ(left, (Rect{0, 589, 13, 725}));
  EXPECT_EQ(right, (Rect{1877, 589, 1920, 725}));
  EXPECT_EQ(windowRect(kFullHd, s, stack, 0), (Rect{1864, 589, 1920, 725}));
}

TEST(LauncherGeometry, StoredPositionIsReadUnsigned) {
  const struct {
    uint32_t stored;
    float position;
  } cases[] = {
      {40960, 0.625f}, {0, 0.0f}, {65536, 1.0f}, {32768, 0.5f},
      {65537, 0.625f},       // above 1
      {0xFFFFFFFFu, 0.625f},  // a stored -1: negative, so out of range too
      {0x80000000u, 0.625f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_FLOAT_EQ(positionFromStored(c.stored), c.position);
  }
  EXPECT_FLOAT_EQ(clampPosition(-0.01f), 0.625f);
  EXPECT_FLOAT_EQ(clampPosition(1.01f), 0.625f);
  EXPECT_FLOAT_EQ(clampPosition(0.3f), 0.3f);
}

TEST(LauncherGeometry, TheStackGrowsUpFromTheAnchorAndIsPushedBelowTheTop) {
  const Scaled s = scaleFor(kFullHd, 96);
  // above is 50 plus 36 for each button between the first and the last: 86 for three, 374 for
  // eleven. In the corrected rows the anchor equals above, as that screen starts at 0, and the
  // stored word is above / 1080 * 65536, truncated.
  const struct {
    const char* what;
    Rect screen;
    float position;
    int32_t buttons;
    int32_t anchor, above;
    bool corrected;
    uint32_t stored;
  } cases[] = {
      {"default place, three buttons", kFullHd, 0.625f, 3, 675, 86, false, 0},
      {"eleven buttons", kFullHd, 0.625f, 11, 675, 374, false, 0},
      {"a monitor below another", {0, 1080, 1920, 2160}, 0.5f, 3, 1620, 86, false, 0},
      {"too high: anchored a stack below the top, fraction written", kFullHd, 0.05f, 3, 86, 86, true, 5218},
      {"at the very top", kFullHd, 0.0f, 11, 374, 374, true, 22694},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Stack stack = stackFor(c.screen, s, c.position, c.buttons);
    EXPECT_EQ(stack.anchor, c.anchor);
    EXPECT_EQ(stack.above, c.above);
    EXPECT_EQ(stack.corrected, c.corrected);
    if (c.corrected) {
      EXPECT_EQ(stack.storedPosition, c.stored);
      EXPECT_EQ(stack.top(), c.screen.top);
    }
  }
}

TEST(LauncherGeometry, EdgeZoneIsFivePercentOfTheSmallerSide) {
  EXPECT_EQ(edgeZone(kFullHd), 54);
  EXPECT_EQ(edgeZone({0, 0, 1280, 800}), 40);
  EXPECT_EQ(edgeZone({0, 0, 800, 1280}), 40);
  EXPECT_EQ(edgeZone({0, 0, 1910, 1099}), 54);  // truncated
}

TEST(LauncherGeometry, EachFlagSetGivesItsBandsFromTheBottom) {
  // These set one or both of the top two bits, since buttonsFor takes either bit as active.
  constexpr uint32_t kRecording = 0x40000000u, kPaused = 0xC0000000u, kCasting = 0x80000000u;
  const struct {
    int32_t flags;
    uint32_t recording, cast;
    std::vector<int32_t> bands;
  } cases[] = {
      {0, 0, 0, {kMain, kCrop, kAnnotation}},
      {kEscapeKeyButton, 0, 0, {kMain, kCrop, kAnnotation, kEscape}},
      {kPageButtons, 0, 0, {kMain, kPageDown, kPageUp, kCrop, kAnnotation}},
      {kNoteWindowButton, 0, 0, {kMain, kNoteWindow, kCrop, kAnnotation}},
      {kSplitNoteButton, 0, 0, {kMain, kSplitNote, kCrop, kAnnotation}},
      {kRemoteSettingsButton, 0, 0, {kMain, kRemoteSettings, kCrop, kAnnotation}},
      {0, kRecording, 0, {kMain, kRecorder, kCrop, kAnnotation}},
      {0, 0, kCasting, {kMain, kCast, kCrop, kAnnotation}},
      {31, kPaused, kCasting,
       {kMain, kNoteWindow, kSplitNote, kRemoteSettings, kPageDown, kPageUp, kRecorder, kCast, kCrop, kAnnotation,
        kEscape}},
  };
  const Scaled s = scaleFor(kFullHd, 96);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const std::vector<int32_t> buttons = buttonsFor(c.flags, c.recording, c.cast);
    ASSERT_EQ(buttons, c.bands);
    const Stack stack = stackFor(kFullHd, s, 0.625f, static_cast<int32_t>(buttons.size()));
    const Rect bar = barRect(kFullHd, s, stack, 1, 256);
    // The first and last rows of each band, walking up.
    int32_t bottom = bar.bottom;
    for (size_t i = 0; i < c.bands.size(); ++i) {
      const int32_t height = i == 0 ? s.bottom : i + 1 == c.bands.size() ? s.top : s.middle;
      // The lowest and the highest row of a band must name the same button, which catches an edge
      // off by one: with the bar's bottom at 725, row 675 is still kMain and row 674 is the next
      // button.
      EXPECT_EQ(hitTest(bar, s, buttons, 10, bottom - 1), c.bands[i]) << "band " << i;
      EXPECT_EQ(hitTest(bar, s, buttons, 10, bottom - height), c.bands[i]) << "band " << i;
      bottom -= height;
    }
    EXPECT_EQ(bottom, bar.top);
    EXPECT_EQ(hitTest(bar, s, buttons, 10, bar.top - 1), kNoButton);
    // right is exclusive, so the first column past the bar already misses.
    EXPECT_EQ(hitTest(bar, s, buttons, bar.right, bar.bottom - 1), kNoButton);
  }
}

}  // namespace
}  // namespace main::quicklauncher
