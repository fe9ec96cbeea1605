/*
 * Runs the reveal on a small opaque cover with given tick values and counts the pixels that
 * changed. Short hand-made paths check the time accounting, the final clearing and malformed
 * pairs; the built-in path is checked for steady progress and for its exact contents.
 */
#include "main/advice/SplashReveal.h"

#include <gtest/gtest.h>

#include <string>

namespace main {
namespace {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

Ptr<wBitmap32> opaqueCover() {
  // At this size a percent is one pixel across and half a pixel down.
  Ptr<wBitmap32> cover = wBitmap32::create(100, 50);
  cover->FillRect(0, 0, 100, 50, 0xFF000000);
  return cover;
}

int erasedPixels(const wBitmap32& cover) {
  int erased = 0;
  for (int y = 0; y < cover.height(); ++y) {
    // Anything but opaque black counts, so a partly erased pixel does too.
    for (int x = 0; x < cover.width(); ++x) erased += cover.row(y)[x] != 0xFF000000 ? 1 : 0;
  }
  return erased;
}

TEST(SplashRevealTest, A100MsTickPaysForSevenPercentAndCarriesTheOverdraw) {
  const SplashStroke strokes[] = {{4.0f, "10,50 5,0 5,0 5,0 5,0"}, {4.0f, "-100,0 1,0"}};
  Ptr<wBitmap32> cover = opaqueCover();
  SplashReveal reveal(*cover, 1000, strokes, 2);
  EXPECT_TRUE(reveal.advance(1100));  // 7 units: two steps of 5, 3 overdrawn
  EXPECT_EQ(reveal.lastStep(), 1100u + 42u);
  EXPECT_GT(erasedPixels(*cover), 0);
  const int afterFirst = erasedPixels(*cover);
  EXPECT_FALSE(reveal.advance(1142));  // nothing paid for yet
  EXPECT_TRUE(reveal.advance(1200));   // 58 ms: 4.06 units, one more step
  // The step of 5 exceeds 4.06 by 0.94 units, which is 13 whole milliseconds.
  EXPECT_EQ(reveal.lastStep(), 1200u + 13u);
  EXPECT_GT(erasedPixels(*cover), afterFirst);
  EXPECT_LT(erasedPixels(*cover), 100 * 50);
}

TEST(SplashRevealTest, TheLastPairOfTheLastStrokeClearsTheCover) {
  const SplashStroke strokes[] = {{4.0f, "10,50 5,0"}, {4.0f, "-100,0 1,0"}};
  Ptr<wBitmap32> cover = opaqueCover();
  SplashReveal reveal(*cover, 0, strokes, 2);
  // 10000 ms pay for 700 units, far more than the 6 of this path, so one call reaches the end.
  EXPECT_TRUE(reveal.advance(10000));
  EXPECT_EQ(erasedPixels(*cover), 100 * 50);
  for (int y = 0; y < 50; ++y) EXPECT_EQ(cover->row(y)[99], 0u);
  // No pair is left, so the time that has passed erases nothing.
  EXPECT_FALSE(reveal.advance(20000));
}

TEST(SplashRevealTest, ABrokenPairStopsTheStepWithoutErasing) {
  struct Case {
    const char* points;
  };
  // No comma, a letter for a number, and an empty number.
  const Case kCases[] = {{"10,50 5;0"}, {"10,50 x,0"}, {"10,50 5,"}};
  for (const Case& c : kCases) {
    // The second stroke is needed: were the broken pair the last of the last stroke, the cover
    // would be cleared before the pair is parsed.
    const SplashStroke strokes[] = {{4.0f, c.points}, {4.0f, "-100,0 1,0"}};
    Ptr<wBitmap32> cover = opaqueCover();
    SplashReveal reveal(*cover, 0, strokes, 2);
    reveal.advance(100);
    EXPECT_EQ(erasedPixels(*cover), 0) << c.points;
  }
}

TEST(SplashRevealTest, TheBuiltInPathRevealsStepByStepAndEndsClear) {
  Ptr<wBitmap32> cover = opaqueCover();
  SplashReveal reveal(*cover, 0);
  int previous = 0;
  bool grew = false;
  // 4000 ms pay for 280 units, enough for the whole path.
  for (uint32_t now = 50; now <= 4000; now += 50) {
    reveal.advance(now);
    const int erased = erasedPixels(*cover);
    EXPECT_GE(erased, previous);
    // Demands at least one partial state, so a cover cleared in one go would fail.
    grew = grew || (erased > previous && erased < 100 * 50);
    previous = erased;
  }
  EXPECT_TRUE(grew);
  EXPECT_EQ(previous, 100 * 50);
}

// The path is art: a change to it must be meant.
TEST(SplashRevealTest, TheBuiltInPathIsPinned) {
  std::string table;
  for (const SplashStroke& stroke : kSplashStrokes) {
    // Widths enter as whole numbers: a change from 4.0 to 4.5 would not alter the hash.
    table += std::to_string(static_cast<int>(stroke.width)) + ":" + stroke.points + "\n";
  }
  uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char byte : table) hash = (hash ^ byte) * 0x100000001b3u;
  EXPECT_EQ(hash, 0x8fc3493bd46db61cu);
  EXPECT_EQ(kSplashStrokes[5].width, 7.0f);
  EXPECT_EQ(kSplashStrokes[9].width, 3.0f);
  EXPECT_EQ(std::string(kSplashStrokes[11].points).rfind("-100,", 0), 0u);
}

}  // namespace
}  // namespace main
