/*
 * Checks the rules with plain strings and chosen ticks, so neither a window nor a sensor is
 * needed. The first two tests are tables with a fresh margin or state for each row. The paint test
 * instead carries one state through a whole sequence, so its steps depend on their order: each
 * message's tick is the base for the paints after it.
 */
#include "main/qm8/rules/CalibrationRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace main::setting {
namespace {

TEST(CalibrationRules, SensorIntegersAndMarginReplies) {
  struct Row {
    const char* text;
    int32_t value;
  };
  // "010" is octal and gives 8, "12abc" stops at the first letter, and the twenty-digit numbers go
  // beyond even 64 bits before they are clamped.
  const Row integers[] = {
      {"16383", 16383}, {"  -5", -5},   {"0x10", 16},   {"010", 8},          {"12abc", 12},
      {"abc", 0},       {"", 0},        {"99999999999999999999", INT32_MAX}, {"-99999999999999999999", INT32_MIN},
  };
  for (const Row& row : integers) EXPECT_EQ(readSensorInteger(row.text), row.value) << row.text;

  struct Reply {
    const char* text;
    bool margin;
    float value;
  };
  // Only the prefix decides between true and false: "abc" and "nan" still count as replies and
  // give 0, while 1e30 is held at 1, a whole client.
  const Reply replies[] = {
      {"calibration_screen_margin=5", true, 0.05f},    {"calibration_screen_margin= 2.5x", true, 0.025f},
      {"calibration_screen_margin=abc", true, 0.0f},   {"calibration_screen_margin=60", true, 0.6f},
      {"calibration_screen_margin=1e30", true, 1.0f},  {"calibration_screen_margin=nan", true, 0.0f},
      {"x calibration_screen_margin=5", false, -1.0f}, {"calibration_mode=8", false, -1.0f},
  };
  for (const Reply& reply : replies) {
    // Starts at -1, which no accepted row yields, so the rejected rows show that margin is left
    // untouched.
    float margin = -1.0f;
    EXPECT_EQ(readMarginReply(reply.text, margin), reply.margin) << reply.text;
    EXPECT_FLOAT_EQ(margin, reply.value) << reply.text;
  }
}

TEST(CalibrationRules, MessagesChangeTheTargetProgressAndMode) {
  struct Row {
    const char* name;
    const char* text;
    CalibrationAction action;
    int32_t targetX, targetY, progress;
  };
  // Each row starts from a target at (1, 2) with progress 30.
  const Row rows[] = {
      {"CAL", "CAL_AXIS_COORD:16383,16383", CalibrationAction::repaint, 16383, 16383, 0},
      {"CAL", "CAL_AXIS_COORD:0x10,010", CalibrationAction::repaint, 16, 8, 0},
      {"CAL", "CAL_AXIS_COORD:700", CalibrationAction::none, 700, 2, 30},  // no comma: x only
      {"CAL", "CAL_AXIS_COORD:99999999999999999999,-5", CalibrationAction::repaint, INT32_MAX, -5, 0},
      {"CAL", "CAL_AXIS_PROGRESS:x,50", CalibrationAction::repaint, 1, 2, 50},
      {"CAL", "CAL_AXIS_PROGRESS:50", CalibrationAction::none, 1, 2, 30},
      {"CAL", "CAL_AXIS_OK:", CalibrationAction::repaint, 1, 2, kFinishedProgress},
      {"CAL", " CAL_AXIS_OK:", CalibrationAction::none, 1, 2, 30},
      {"CAL", "garbage", CalibrationAction::none, 1, 2, 30},
      {"CAL1", "CAL_AXIS_OK:", CalibrationAction::none, 1, 2, 30},  // a camera's
      {"TXT", "enter calibration self mode", CalibrationAction::enterSelfMode, 1, 2, 30},
      {"TXT", "leave calibration self mode", CalibrationAction::leave, 1, 2, 30},
      {"TXT", "leave calibration self mode with error", CalibrationAction::leave, 1, 2, 30},
      {"TXT", "enter calibration self mode ", CalibrationAction::none, 1, 2, 30},  // compared whole
      {"MSG", "leave calibration self mode", CalibrationAction::none, 1, 2, 30},
  };
  for (const Row& row : rows) {
    // A new state for each row keeps a changed target or progress from leaking into the next one.
    CalibrationState state;
    state.targetX = 1;
    state.targetY = 2;
    state.progress = 30;
    // The tick 777 is not compared here; the ticks show their effect in the paint test, through
    // the blinking and the expiry.
    EXPECT_EQ(applyMessage(state, row.name, row.text, 777), row.action) << row.name << " " << row.text;
    EXPECT_EQ(state.targetX, row.targetX) << row.text;
    EXPECT_EQ(state.targetY, row.targetY) << row.text;
    EXPECT_EQ(state.progress, row.progress) << row.text;
  }
}

TEST(CalibrationRules, APaintPlacesLinesCrossAndRing) {
  CalibrationState state;
  // Before any reply and target everything lies outside the client area.
  CalibrationFrame frame = paintFrame(state, 1920, 1080, 0);
  // The initial margin of -1 gives mx = -1920, so the lines stand at -1921 and 3839; the target of
  // -1000 gives x = -58.
  EXPECT_LT(frame.lineLeft, 0);
  EXPECT_GE(frame.lineRight, 1920);
  EXPECT_LT(frame.x, 0);
  EXPECT_EQ(frame.ring, 0);

  ASSERT_TRUE(readMarginReply("calibration_screen_margin=5", state.margin));
  ASSERT_EQ(applyMessage(state, "CAL", "CAL_AXIS_COORD:16383,16383", 1000), CalibrationAction::repaint);
  // The margin 0.05 gives mx = 96 and my = 54, and each line sits one pixel before its edge: 95
  // and 1920 - 96 - 1 = 1823. The target falls at 1920 * 16383 / 32767 = 959.97, cut to 959. The
  // radius is 1080 / 30 = 36, and half is 36 / 20, cut to 1.
  frame = paintFrame(state, 1920, 1080, 1000);
  EXPECT_EQ(frame.lineLeft, 95);
  EXPECT_EQ(frame.lineRight, 1823);
  EXPECT_EQ(frame.lineTop, 53);
  EXPECT_EQ(frame.lineBottom, 1025);
  EXPECT_EQ(frame.x, 959);
  EXPECT_EQ(frame.y, 539);
  EXPECT_EQ(frame.radius, 36);
  EXPECT_EQ(frame.half, 1);
  // Hidden for its first 500 ms, then shown and hidden by turns.
  struct Blink {
    uint32_t now;
    bool shown;
  };
  // The coordinates arrived at tick 1000, so 1499 is still phase 0 (hidden), 1500 starts phase 1
  // (shown) and 2000 starts phase 2 (hidden).
  for (const Blink& blink : {Blink{1000, false}, Blink{1499, false}, Blink{1500, true}, Blink{1999, true},
                             Blink{2000, false}, Blink{2500, true}}) {
    EXPECT_EQ(paintFrame(state, 1920, 1080, blink.now).crossShown, blink.shown) << blink.now;
  }

  // Half a ring from 12 o'clock: it starts at 6 o'clock (drawn counter-clockwise), and is
  // gone on the first paint 500 ms after.
  ASSERT_EQ(applyMessage(state, "CAL", "CAL_AXIS_PROGRESS:x,50", 3000), CalibrationAction::repaint);
  // 499 ms after the message, the last tick at which the progress still lives.
  frame = paintFrame(state, 1920, 1080, 3499);
  EXPECT_EQ(frame.ring, 50);
  EXPECT_EQ(frame.arcStartX, 959);
  EXPECT_EQ(frame.arcStartY, 539 + 35);  // R cos(3.14), truncated
  // This paint also clears the progress in the state, which the next line relies on.
  EXPECT_EQ(paintFrame(state, 1920, 1080, 3500).ring, 0);
  EXPECT_EQ(state.progress, 0);
  // A finished target's full ring stays; progress over 100 draws the full ring too.
  applyMessage(state, "CAL", "CAL_AXIS_OK:", 4000);
  // 86 seconds later the ring is still full, since 200 is outside the range that expires.
  EXPECT_EQ(paintFrame(state, 1920, 1080, 90000).ring, 100);
  applyMessage(state, "CAL", "CAL_AXIS_PROGRESS:,150", 5000);
  EXPECT_EQ(paintFrame(state, 1920, 1080, 5001).ring, 100);

  // Hostile values: a clamped target lands off-screen, a margin over half makes the lines
  // cross; nothing overflows (UBSan natively).
  applyMessage(state, "CAL", "CAL_AXIS_COORD:99999999999999999999,-5", 6000);
  ASSERT_TRUE(readMarginReply("calibration_screen_margin=60", state.margin));
  // x becomes about 125.8 million, which fits 32 bits only after the 64-bit division; y is -0.16,
  // cut to 0. The margin 0.6 puts the left line at 1151 and the right one at 767.
  frame = paintFrame(state, 1920, 1080, 6000);
  EXPECT_GT(frame.x, 1920);
  EXPECT_LT(frame.y, 1);
  EXPECT_GT(frame.lineLeft, frame.lineRight);
  ASSERT_TRUE(readMarginReply("calibration_screen_margin=abc", state.margin));
  // An unreadable margin counts as 0, which puts the left line just outside the client and the
  // right one on its last column.
  frame = paintFrame(state, 1920, 1080, 6000);
  EXPECT_EQ(frame.lineLeft, -1);
  EXPECT_EQ(frame.lineRight, 1919);
}

}  // namespace
}  // namespace main::setting
