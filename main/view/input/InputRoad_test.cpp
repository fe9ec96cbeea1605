/*
 * Drives InputRoad with hand-made contacts and compares the exact sequence of sink calls as text.
 * RecordingSink formats each call into one line, so a single vector comparison covers order, ids,
 * positions, sizes and ticks. Its barTop decides which downs the bar accepts, and with that the
 * route of the later moves and ups. The last tests check the static size, id and mouse helpers
 * directly.
 */
#include "main/view/input/InputRoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace main {
namespace view {
namespace {

// Records each call as one line; the bar takes downs inside its band (y >= barTop).
class RecordingSink : public InputRoadSink {
 public:
  // The default puts the band far below the positions used here, so without an argument the bar
  // refuses each down.
  explicit RecordingSink(float barTop = 1e9f) : barTop_(barTop) {}
  bool barDown(float x, float y) override {
    add("bar down %g,%g", x, y);
    return y >= barTop_;
  }
  void barMove(float x, float y) override { add("bar move %g,%g", x, y); }
  bool barUp(float x, float y) override {
    add("bar up %g,%g", x, y);
    return true;
  }
  void touchDown(uint32_t id, float x, float y, float size, uint32_t tick) override {
    add("down %u %g,%g %g %u", id, x, y, size, tick);
  }
  void touchMove(uint32_t id, float x, float y, float size, uint32_t tick) override {
    add("move %u %g,%g %g %u", id, x, y, size, tick);
  }
  void touchUp(uint32_t id, float x, float y, float size, uint32_t tick) override {
    add("up %u %g,%g %g %u", id, x, y, size, tick);
  }
  std::vector<std::string> calls;

 private:
  template <typename... A>
  void add(const char* format, A... args) {
    char text[96];
    // %g drops trailing zeros, so 50.5 and 200 appear just as the expected lines write them; text
    // over 95 characters would be cut.
    std::snprintf(text, sizeof text, format, args...);
    calls.push_back(text);
  }
  float barTop_;
};

// The first contact is handled last: 150.50 - 100 gives 50.5, 70.25 - 50 gives 20.25, (2000 +
// 3000) / 200 gives 25, and id 0x1207 keeps 7. In the second, 0xFFFFFFFF + 201 wraps to 200, so
// its size is 1.
TEST(InputRoadTest, ContactsGoLastToFirstWithTheirSizeAndLowIdBits) {
  // Screen positions in hundredths; the view's window starts at (100, 50).
  const TouchContact contacts[] = {
      {15050, 7025, 0x1207, kTouchDown, 2000, 3000},
      {20000, 9000, 0x0008, kTouchMove, 0xFFFFFFFFu, 201},  // unsigned sum wraps
      {30000, 10000, 0x0109, kTouchUp, 0, 0},
  };
  InputRoad road;
  RecordingSink sink;
  road.onTouch(contacts, 3, 100, 50, 777, sink);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"up 9 200,50 0 777", "move 8 100,40 1 777",
                                                  "bar down 150,70", "down 7 50.5,20.25 25 777"}));
}

TEST(InputRoadTest, OneContactsFlagsAreHandledDownMoveUp) {
  const struct {
    uint32_t flags;
    std::vector<std::string> calls;
  } cases[] = {
      {kTouchDown | kTouchUp, {"bar down 1,2", "down 3 1,2 0 5", "up 3 1,2 0 5"}},
      {kTouchUp | kTouchMove | kTouchDown,
       {"bar down 1,2", "down 3 1,2 0 5", "move 3 1,2 0 5", "up 3 1,2 0 5"}},
      {0x10, {}},  // neither down, move nor up
  };
  for (const auto& c : cases) {
    const TouchContact contact{100, 200, 3, c.flags, 0, 0};
    // A new road for each case, so no bar mark carries over.
    InputRoad road;
    RecordingSink sink;
    road.onTouch(&contact, 1, 0, 0, 5, sink);
    EXPECT_EQ(sink.calls, c.calls) << std::hex << c.flags;
  }
}

TEST(InputRoadTest, AMessageOfMoreContactsThanTheBufferHandlesItsFirst256) {
  std::vector<TouchContact> contacts;
  // Ids equal the index, so the first and last calls show that contacts 256 to 299 are dropped and
  // 255 comes first.
  for (uint32_t i = 0; i < 300; ++i) contacts.push_back({static_cast<int32_t>(i * 100), 0, i, kTouchMove, 0, 0});
  InputRoad road;
  RecordingSink sink;
  road.onTouch(contacts.data(), 300, 0, 0, 0, sink);
  ASSERT_EQ(sink.calls.size(), 256u);
  EXPECT_EQ(sink.calls.front(), "move 255 255,0 0 0");
  EXPECT_EQ(sink.calls.back(), "move 0 0,0 0 0");
}

TEST(InputRoadTest, AContactTheBarTookKeepsGoingToTheBarUntilItsUp) {
  InputRoad road;
  RecordingSink sink(/*barTop=*/700);
  // Contact 1 lands at y = 750, inside the band that starts at 700, and contact 2 at 100, outside
  // it.
  const TouchContact downs[] = {{50000, 75000, 1, kTouchDown, 0, 0}, {10000, 10000, 2, kTouchDown, 0, 0}};
  road.onTouch(downs, 2, 0, 0, 1, sink);
  // Contact 1 is now at y = 200, above the band, yet still belongs to the bar.
  const TouchContact moves[] = {{51000, 20000, 1, kTouchMove, 0, 0}, {11000, 10000, 2, kTouchMove, 0, 0}};
  road.onTouch(moves, 2, 0, 0, 2, sink);
  const TouchContact ups[] = {{52000, 20000, 1, kTouchUp, 0, 0}, {12000, 10000, 2, kTouchUp, 0, 0}};
  road.onTouch(ups, 2, 0, 0, 3, sink);
  // The same id pressed again above the band is the router's.
  const TouchContact again{30000, 10000, 1, kTouchDown | kTouchUp, 0, 0};
  road.onTouch(&again, 1, 0, 0, 4, sink);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{
                            "bar down 100,100", "down 2 100,100 0 1", "bar down 500,750",
                            "move 2 110,100 0 2", "bar move 510,200",
                            "up 2 120,100 0 3", "bar up 520,200",
                            "bar down 300,100", "down 1 300,100 0 4", "up 1 300,100 0 4"}));
}

TEST(InputRoadTest, BarSeesTruncatedScreenPositions) {
  InputRoad road;
  RecordingSink sink;
  // -12.5 is cut toward zero to -12, where rounding down would give -13; 33.99 becomes 33.
  const TouchContact contact{-1250, 3399, 0, kTouchDown, 0, 0};
  road.onTouch(&contact, 1, -20, 10, 0, sink);
  ASSERT_FALSE(sink.calls.empty());
  EXPECT_EQ(sink.calls.front(), "bar down -12,33");
}

TEST(InputRoadTest, PointerAndMouseSizes) {
  EXPECT_FLOAT_EQ(InputRoad::penSize(512), -0.64f);
  // Pressure 0 gives negative zero, which compares equal to 0.
  EXPECT_FLOAT_EQ(InputRoad::penSize(0), 0.0f);
  // The sides are 20 and 30, so their mean is 25.
  EXPECT_FLOAT_EQ(InputRoad::pointerTouchSize(10, 10, 30, 40), 25.0f);
  EXPECT_EQ(InputRoad::kMouseSize, -1.0f);
  EXPECT_EQ(InputRoad::contactId(0x12345), 0x45u);
}

TEST(InputRoadTest, OnlyTouchMadeMouseMessagesAreDropped) {
  const struct {
    uintptr_t extraInfo;
    bool fromTouch;
  } cases[] = {
      {0xFF515780u, true}, {0xFF5157FFu, true},  // the low 7 bits are the contact's
      {0xFF515700u, false},                      // from a pen: handled as mouse
      {0xFF515680u, false}, {0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(InputRoad::isTouchSynthesised(c.extraInfo), c.fromTouch) << std::hex << c.extraInfo;
}

}  // namespace
}  // namespace view
}  // namespace main
