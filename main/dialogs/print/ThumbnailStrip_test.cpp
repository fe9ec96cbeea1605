// The thumbnail strip's gesture and scrolling, on a 100-pixel unit (96 DPI) and on a
// 150-pixel one (144 DPI) where the unit matters.
#include "main/dialogs/print/ThumbnailStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace main {
namespace dialogs {
namespace {

struct RecordingOwner : ThumbnailStrip::Owner {
  std::vector<std::string> calls;
  void requestBriefPage(int64_t id) override { calls.push_back("brief " + std::to_string(id)); }
  void showPage(int64_t id) override { calls.push_back("show " + std::to_string(id)); }
  void updateStatus() override { calls.push_back("status"); }
};

constexpr int kWidth = 801;  // the centre line at x = 400

class ThumbnailStripTest : public ::testing::Test {
 protected:
  void fivePages(float position = 0) { strip.setDocument({11, 12, 13, 14, 15}, position); }
  RecordingOwner owner;
  ThumbnailStrip strip{&owner};
};

TEST_F(ThumbnailStripTest, TheDocumentPositionChoosesTheCurrentAndOnlyTickedPage) {
  struct Case {
    float position;
    int current;
  };
  const Case cases[] = {{0, 0}, {2.7f, 2}, {4.0f, 4}, {9.5f, 4}, {-3, 0}, {NAN, 0}};
  for (const Case& c : cases) {
    ThumbnailStrip s(&owner);
    s.setDocument({11, 12, 13, 14, 15}, c.position);
    EXPECT_EQ(s.current(), c.current) << c.position;
    EXPECT_DOUBLE_EQ(s.position(), c.current + 0.5) << c.position;
    EXPECT_EQ(s.selectedPages(), std::vector<int64_t>{11 + c.current}) << c.position;
    EXPECT_EQ(s.entries()[4].pageNumber, 5);
  }
}

TEST_F(ThumbnailStripTest, EntriesAreAUnitWideUntilTheirBriefPageAndCentredAtTheirRealWidthAfter) {
  fivePages(2);
  // Entry 2 centred on x = 400: its left edge 50 to the left.
  EXPECT_EQ(strip.entryLeft(2, kWidth), 350);
  EXPECT_EQ(strip.entryWidth(2), 100);
  EXPECT_TRUE(strip.setBriefPage(13, 0.7f));
  EXPECT_EQ(strip.entryWidth(2), 70);
  EXPECT_DOUBLE_EQ(strip.position(), 2 + 0.7f * 0.5);
  EXPECT_EQ(strip.entryLeft(2, kWidth), 365);
  // Damaged sizes keep the unit; an unknown page changes nothing.
  EXPECT_TRUE(strip.setBriefPage(14, 0.0f));
  EXPECT_TRUE(strip.setBriefPage(15, INFINITY));
  EXPECT_EQ(strip.entryWidth(3), 100);
  EXPECT_EQ(strip.entryWidth(4), 100);
  EXPECT_FALSE(strip.entries()[3].hasPicture);
  EXPECT_FALSE(strip.setBriefPage(99, 0.5f));
}

TEST_F(ThumbnailStripTest, AQuickShortPressIsATapThatMakesThePageCurrentOrTogglesItsTickInTheCorner) {
  strip.setUnit(150);
  fivePages(0);
  const int left1 = strip.entryLeft(1, kWidth);  // entry 1 right of the centred entry 0
  // Elsewhere on the thumbnail: the current page changes, the tick does not.
  strip.press(left1 + 80, 100, 1000);
  EXPECT_FALSE(strip.move(left1 + 80 + 30, 100, 1150));  // 30 px: within 20u = 30 px
  strip.release(left1 + 110, 100, 1190, kWidth);
  EXPECT_EQ(strip.current(), 1);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"show 12"});
  EXPECT_FALSE(strip.entries()[1].selected);
  owner.calls.clear();
  // The top-left third-square (50 x 50 px at 150 px a unit) toggles the tick only.
  for (bool expected : {true, false}) {
    strip.press(left1 + 49, 49, 2000);
    strip.release(left1 + 49, 49, 2010, kWidth);
    EXPECT_EQ(strip.entries()[1].selected, expected);
  }
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"status", "status"}));
  // Just outside the corner: the page, not the tick.
  owner.calls.clear();
  strip.press(left1 + 50, 10, 3000);
  strip.release(left1 + 50, 10, 3010, kWidth);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"show 12"});
}

TEST_F(ThumbnailStripTest, AMoveFartherThanTheSlopOrLaterThanTheTapTimeMakesADrag) {
  struct Case {
    int dx;
    uint32_t after;
    bool drag;
  };
  const Case cases[] = {{20, 200, false}, {21, 10, true}, {-21, 10, true}, {1, 201, true}, {0, 500, true}};
  for (const Case& c : cases) {
    ThumbnailStrip s(&owner);
    s.setDocument({11, 12, 13, 14, 15}, 2);
    s.press(400, 50, 1000);
    const bool scrolled = s.move(400 + c.dx, 50, 1000 + c.after);
    EXPECT_EQ(scrolled, c.drag) << c.dx << " after " << c.after;
    EXPECT_EQ(s.tapCandidate(), !c.drag) << c.dx << " after " << c.after;
    // The drag moves the entries with the finger from its last point.
    EXPECT_EQ(s.entryLeft(2, kWidth), c.drag ? 350 + c.dx : 350) << c.dx;
    owner.calls.clear();
    s.release(400 + c.dx, 50, 1000 + c.after + 1, kWidth);
    // A drag released is no tap: nothing is shown or ticked.
    EXPECT_EQ(owner.calls.empty(), c.drag) << c.dx;
  }
}

TEST_F(ThumbnailStripTest, ThePositionIsHeldBetweenHalfAnEntryAndTheCountLessHalf) {
  fivePages(0);
  EXPECT_FALSE(strip.scrollBy(30));  // the first entry cannot pass the centre line
  EXPECT_DOUBLE_EQ(strip.position(), 0.5f);
  EXPECT_TRUE(strip.scrollBy(-350));
  EXPECT_DOUBLE_EQ(strip.position(), 4.0f);
  EXPECT_FALSE(strip.scrollBy(-51));
  EXPECT_DOUBLE_EQ(strip.position(), 4.5f);
  EXPECT_TRUE(strip.scrollBy(1));
}

TEST_F(ThumbnailStripTest, ScrollingFollowsTheFingerAcrossEntriesOfDifferentWidths) {
  fivePages(0);
  strip.setBriefPage(12, 0.4f);
  strip.setBriefPage(13, 0.7f);
  strip.setBriefPage(14, 1.0f);
  // The point under the finger stays under it, whatever the entries it crosses.
  int finger = strip.entryLeft(4, kWidth);
  for (int dx : {-37, -61, -45, -5, 23, 80}) {
    EXPECT_TRUE(strip.scrollBy(dx)) << dx;
    finger += dx;
    EXPECT_EQ(strip.entryLeft(4, kWidth), finger) << dx;
  }
}

TEST_F(ThumbnailStripTest, AFastDragFlingsForHalfASecondAndASlowOneDoesNot) {
  struct Case {
    int step;  // pixels per 10 ms
    bool flings;
  };
  for (const Case& c : {Case{-2, false}, Case{-3, true}, Case{3, true}}) {
    ThumbnailStrip s(&owner);
    s.setDocument(std::vector<int64_t>(40, 7), 20);
    s.press(400, 50, 1000);
    uint32_t now = 1000;
    int x = 400;
    for (int i = 0; i < 30; ++i) s.move(x += c.step, 50, now += 10);
    EXPECT_NEAR(s.velocity(), c.step / 10.0, 1e-6);
    s.release(x, 50, now, kWidth);
    ASSERT_EQ(s.flinging(), c.flings) << c.step;
    if (!c.flings) continue;
    EXPECT_NEAR(s.flingAmplitude(), s.velocity() * 1000 / 3.14, 1e-9);
    const double before = s.position();
    uint32_t t = now;
    while (s.flingStep(t += 16)) {
    }
    EXPECT_GE(t - now, 500u);
    EXPECT_FALSE(s.flinging());
    // On in the drag's direction, about the amplitude's distance (units of 100 px).
    EXPECT_NEAR((s.position() - before) * 100, -s.velocity() * 1000 / 3.14, 2.0) << c.step;
  }
}

TEST_F(ThumbnailStripTest, AFlingEndsAtTheEndOfTheStrip) {
  fivePages(3);
  strip.press(400, 50, 1000);
  strip.move(300, 50, 1010);
  strip.release(300, 50, 1010, kWidth);  // 5 px/ms to the left
  ASSERT_TRUE(strip.flinging());
  uint32_t t = 1010;
  while (strip.flingStep(t += 16)) {
  }
  EXPECT_LT(t - 1010, 500u);
  EXPECT_DOUBLE_EQ(strip.position(), 4.5f);
}

TEST_F(ThumbnailStripTest, TheWheelNeitherScrollsNorFlings) {
  fivePages(2);
  strip.wheel();
  EXPECT_DOUBLE_EQ(strip.position(), 2.5f);
  EXPECT_EQ(strip.velocity(), 0);
  EXPECT_FALSE(strip.flinging());
}

TEST_F(ThumbnailStripTest, SelectAllAndOnlyCurrent) {
  fivePages(1);
  EXPECT_TRUE(strip.onlyCurrentSelected());
  strip.selectAll();
  EXPECT_TRUE(strip.allSelected());
  EXPECT_FALSE(strip.onlyCurrentSelected());
  strip.selectOnlyCurrent();
  EXPECT_EQ(strip.selectedPages(), std::vector<int64_t>{12});
}

}  // namespace
}  // namespace dialogs
}  // namespace main
