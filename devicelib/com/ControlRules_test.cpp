/*
 * Pins down the rules of three helpers that run without COM or a device. The touch tests feed
 * successive records to one tracker, because flags depend on the record before. The line tests
 * likewise reuse one assembler to show what carries over between rounds. The row tests check size
 * limits, row order and when a picture counts as full.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devicelib/com/ControlLineAssembler.h"
#include "devicelib/com/ControlTouchTracker.h"
#include "devicelib/com/PreviewRows.h"

namespace qm8_hid_library {
namespace {

TouchSample Point(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint16_t status) { return {x, y, w, h, status}; }

TEST(ControlTouchTracker, OneEntryNeverMakesAnEventDue) {
  ControlTouchTracker tracker;
  std::vector<TouchReport> reports;
  // Entry 0 takes the largest status of the other entries. With no others that is 0, which equals
  // its starting state, so the status passed in has no effect.
  for (uint16_t status : {2, 2, 1, 0}) EXPECT_FALSE(tracker.Track({Point(1, 2, 3, 4, status)}, {}, reports));
}

TEST(ControlTouchTracker, DownMoveUpAtTheLastPosition) {
  ControlTouchTracker tracker;
  std::vector<TouchReport> r;
  ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(100, 200, 10, 20, 2)}, {}, r));
  EXPECT_EQ(r[0].flag, ControlTouchTracker::kDown);  // entry 0 takes entry 1's status
  EXPECT_EQ(r[1].flag, ControlTouchTracker::kDown);
  // The status stays 2, so this is a move, and its position and size are the ones remembered for
  // the lift.
  ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(150, 250, 11, 21, 2)}, {}, r));
  EXPECT_EQ(r[1].flag, ControlTouchTracker::kMove);
  // The coordinates sent with status 0 are deliberately absurd: the report must carry 150, 250, 11
  // and 21 from the move before.
  ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(999, 999, 99, 99, 0)}, {}, r));
  EXPECT_EQ(r[1].flag, ControlTouchTracker::kUp);
  EXPECT_EQ(r[1].x, 150);
  EXPECT_EQ(r[1].y, 250);
  EXPECT_EQ(r[1].width, 11);
  EXPECT_EQ(r[1].height, 21);
  // Both 0 again: nothing due.
  EXPECT_FALSE(tracker.Track({Point(0, 0, 0, 0, 0), Point(1, 1, 1, 1, 0)}, {}, r));
}

TEST(ControlTouchTracker, AnotherNewStatusIsReportedUpWithoutMakingAnEventDue) {
  ControlTouchTracker tracker;
  std::vector<TouchReport> r;
  // Entries 1 and 2 down; then entry 2 goes from 2 to 1 while entry 1 stays.
  ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(1, 1, 1, 1, 2), Point(5, 5, 5, 5, 2)}, {}, r));
  // An event is due only because entry 1, and entry 0 with it, stay at 2 and so count as moves.
  // Entry 2 itself is flagged up with its new position, 6, not the remembered 5.
  ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(1, 1, 1, 1, 2), Point(6, 6, 6, 6, 1)}, {}, r));
  EXPECT_EQ(r[2].flag, ControlTouchTracker::kUp);
  EXPECT_EQ(r[2].x, 6);
  ControlTouchTracker single;
  ASSERT_TRUE(single.Track({Point(0, 0, 0, 0, 0), Point(5, 5, 5, 5, 2)}, {}, r));
  EXPECT_FALSE(single.Track({Point(0, 0, 0, 0, 0), Point(6, 6, 6, 6, 1)}, {},
                            r));  // entry 0 follows to 1: no down, move or up anywhere
}

// With a 1920-pixel monitor, 16384 * 1920 / 32768 = 960, and only the position adds the left edge
// of 100. The largest coordinate, 32767, gives 1919 because the division truncates. Without
// mapping, a width of 40000 does not fit 16 signed bits and comes out as 40000 - 65536 = -25536.
TEST(ControlTouchTracker, ScreenMappingAndNarrowing) {
  struct Case {
    bool screen;
    uint16_t x, width;
    int32_t wantX;
    int16_t wantWidth;
  } cases[] = {
      {true, 16384, 16384, 960 + 100, 960},
      {false, 16384, 16384, 16384, 16384},
      {false, 100, 40000, 100, -25536},
      {true, 32767, 32767, 1919 + 100, 1919},
  };
  for (const Case& c : cases) {
    ScreenMapping mapping;
    mapping.screen = c.screen;
    mapping.width = 1920;
    mapping.height = 1080;
    mapping.left = 100;
    ControlTouchTracker tracker;
    std::vector<TouchReport> r;
    ASSERT_TRUE(tracker.Track({Point(0, 0, 0, 0, 0), Point(c.x, 0, c.width, 0, 2)}, mapping, r));
    EXPECT_EQ(r[1].x, c.wantX);
    EXPECT_EQ(r[1].width, c.wantWidth);
  }
  ScreenMapping screen{true, 1920, 1080, 0, 0};
  // 40000 * 1920 / 32768 is 2343.75, cut to 2343.
  EXPECT_EQ(screen.Width(40000), 2343);  // gestures are not narrowed
}

TEST(ControlLineAssembler, SlotsOfNames) {
  // Anything behind the digit is ignored. "IRD" fails because its fourth character is the
  // terminator, and "IRD0" because digits start at 1.
  struct {
    const char* name;
    int slot;
  } cases[] = {{"IRD1", 0}, {"IRD1-1", 0}, {"IRD2-1", 1}, {"ITD2", 1}, {"IRD", -1},
               {"IR", -1},  {"IRD0", -1},  {"IRDx", -1},  {"", -1},    {nullptr, -1}};
  for (const auto& c : cases) EXPECT_EQ(ControlLineAssembler::SlotOfName(c.name), c.slot) << (c.name ? c.name : "null");
}

TEST(ControlLineAssembler, TwoChunksMakeOneLineAndBadChunksAreIgnored) {
  ControlLineAssembler lines;
  std::vector<uint8_t> a(1000, 0x11), b(1048, 0x22);
  EXPECT_EQ(lines.Add(0, 2048, 0, a.data(), 1000), ControlLineAssembler::Result::kPending);
  // 1000 + 1048 = 2048 touches the line's end with every byte covered.
  EXPECT_EQ(lines.Add(0, 2048, 1000, b.data(), 1048), ControlLineAssembler::Result::kComplete);
  ASSERT_EQ(lines.Line(0).size(), 2048u);
  EXPECT_EQ(lines.Line(0)[999], 0x11);
  EXPECT_EQ(lines.Line(0)[1000], 0x22);
  // Each row breaks one rule. The third is the narrowest miss: 2000 + 49 = 2049, one byte past the
  // end.
  struct {
    int slot, lineLength, offset, length;
  } bad[] = {{0, 2049, 0, 10}, {0, 0, 0, 10},     {0, 2048, 2000, 49}, {0, 2048, -1, 10},
             {0, 2048, 0, 0},  {-1, 2048, 0, 10}, {9, 2048, 0, 10}};
  for (const auto& c : bad)
    EXPECT_EQ(lines.Add(c.slot, c.lineLength, c.offset, b.data(), c.length), ControlLineAssembler::Result::kIgnored)
        << c.slot << " " << c.lineLength << " " << c.offset << " " << c.length;
}

TEST(ControlLineAssembler, ALineWithALostChunkIsNotFilledWithThePreviousLine) {
  ControlLineAssembler lines;
  std::vector<uint8_t> first(1000, 0x11), second(1048, 0x22);
  ASSERT_EQ(lines.Add(0, 2048, 0, first.data(), 1000), ControlLineAssembler::Result::kPending);
  ASSERT_EQ(lines.Add(0, 2048, 1000, second.data(), 1048), ControlLineAssembler::Result::kComplete);
  // The next line's first chunk is lost: its end alone must not complete it.
  std::vector<uint8_t> next(1048, 0x33);
  // Only 1048 of 2048 bytes are covered in this round, although the buffer still holds the first
  // 1000 bytes of the previous line.
  EXPECT_EQ(lines.Add(0, 2048, 1000, next.data(), 1048), ControlLineAssembler::Result::kIncomplete);
  // Slots are separate: slot 1's chunk does not cover slot 0.
  ASSERT_EQ(lines.Add(1, 2048, 0, first.data(), 1000), ControlLineAssembler::Result::kPending);
  EXPECT_EQ(lines.Add(0, 2048, 1000, next.data(), 1048), ControlLineAssembler::Result::kIncomplete);
  // A whole line again completes.
  ASSERT_EQ(lines.Add(0, 2048, 0, first.data(), 1000), ControlLineAssembler::Result::kPending);
  // The incomplete rounds before leave no flags behind, so two fresh chunks are enough.
  EXPECT_EQ(lines.Add(0, 2048, 1000, next.data(), 1048), ControlLineAssembler::Result::kComplete);
}

TEST(PreviewRows, CapsAndRowOrder) {
  // Both accepted sizes are exactly 4194304 pixels, so the limit itself is allowed.
  EXPECT_TRUE(PreviewRows::SizeAccepted(2048, 2048));
  EXPECT_TRUE(PreviewRows::SizeAccepted(1024, 4096));
  EXPECT_FALSE(PreviewRows::SizeAccepted(4076, 4096));   // over 4 M pixels
  EXPECT_FALSE(PreviewRows::SizeAccepted(1, 4097));      // too high
  EXPECT_FALSE(PreviewRows::SizeAccepted(4076, 65535));  // about 1 GB of bitmap
  EXPECT_FALSE(PreviewRows::SizeAccepted(0, 5));
  EXPECT_FALSE(PreviewRows::SizeAccepted(5, -1));

  // For five rows the expected results follow 2 - r: row 2 comes first in memory and row -2 last.
  // Rows outside -2 to 2 give -1.
  EXPECT_EQ(PreviewRows::MemoryRow(5, 2), 0);
  EXPECT_EQ(PreviewRows::MemoryRow(5, -2), 4);
  EXPECT_EQ(PreviewRows::MemoryRow(5, 3), -1);
  EXPECT_EQ(PreviewRows::MemoryRow(5, -3), -1);

  PreviewRows rows;
  rows.Allocate(5);
  // Six marks touch only four different rows, since row 1 comes three times. Repeats must not
  // count towards a full picture.
  for (int32_t r : {0, -2, 1, 1, 1, -1}) EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, r))) << r;
  // Row 2 is the fifth and last one missing, so this mark reports the picture as full.
  EXPECT_TRUE(rows.Mark(PreviewRows::MemoryRow(5, 2)));
  // The next picture starts empty.
  EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, 2)));
}

}  // namespace
}  // namespace qm8_hid_library
