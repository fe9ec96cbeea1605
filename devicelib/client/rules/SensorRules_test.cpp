// The rules both faces of the device library (control and flat exports) apply to what
// the sensor reports: touch contacts and their flags, screen coordinates, image lines
// and preview rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicelib/client/rules/LineAssembler.h"
#include "devicelib/client/rules/PreviewRows.h"
#include "devicelib/client/rules/ScreenArea.h"
#include "devicelib/client/rules/TouchTracker.h"

namespace qm8_hid_library {
namespace {

struct Point {
  uint16_t x, y, width, height, status;
};

std::vector<uint8_t> Points(const std::vector<Point>& points) {
  std::vector<uint8_t> bytes;
  for (const Point& p : points)
    for (uint16_t v : {p.x, p.y, p.width, p.height, p.status}) {
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  return bytes;
}

bool Update(TouchTracker& tracker, const std::vector<Point>& points, std::vector<TouchContact>& out,
            bool screen = false, const ScreenArea& area = ScreenArea{}) {
  const auto bytes = Points(points);
  return tracker.Update(bytes.data(), static_cast<uint16_t>(points.size()), screen, area, out);
}

const ScreenArea kSecondMonitor{1920, 0, 1920, 1080};
using Up = TouchTracker::UpAt;

TEST(TouchTracker, TheFirstContactTakesTheLargestStatusOfTheOthers) {
  TouchTracker tracker;
  std::vector<TouchContact> out;
  ASSERT_TRUE(Update(tracker,
                     {{100, 100, 10, 10, 0},
                      {200, 200, 10, 10, 0},
                      {300, 300, 10, 10, 0},
                      {16384, 16384, 16384, 16384, 2},
                      {500, 500, 10, 10, 0}},
                     out, true, kSecondMonitor));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].Flag, TouchTracker::kDown);
  EXPECT_EQ(out[3].Flag, TouchTracker::kDown);
  EXPECT_EQ(out[1].Flag, TouchTracker::kUp);
  EXPECT_EQ(out[4].Flag, TouchTracker::kUp);
  EXPECT_EQ(out[3].X, 2880);
  EXPECT_EQ(out[3].Y, 540);
  EXPECT_EQ(out[3].Width, 960);
  EXPECT_EQ(out[3].Height, 540);
}

TEST(TouchTracker, ContactsGoDownMoveAndComeUpAtTheirLastPosition) {
  TouchTracker tracker;
  std::vector<TouchContact> out;
  struct Step {
    uint16_t x, status;
    bool changed;
    int32_t flag, reportedX;
  };
  // Contact 1 of two; contact 0 follows it. Another new status (3) is reported up and
  // changes nothing by itself.
  const Step steps[] = {
      {1000, 2, true, TouchTracker::kDown, 1000}, {1200, 2, true, TouchTracker::kMove, 1200},
      {5000, 0, true, TouchTracker::kUp, 1200},   {5000, 0, false, TouchTracker::kUp, 5000},
      {7000, 3, false, TouchTracker::kUp, 7000},  {7000, 3, true, TouchTracker::kMove, 7000},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Update(tracker, {{0, 0, 0, 0, 0}, {step.x, 10, 5, 5, step.status}}, out), step.changed) << step.x;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].Flag, step.flag) << step.x;
    EXPECT_EQ(out[1].X, step.reportedX) << step.x;
  }
}

TEST(TouchTracker, ASinglePointNeverReportsAChange) {
  for (Up up : {Up::kLastPosition, Up::kLastPositionAndSize}) {
    TouchTracker tracker(up);
    std::vector<TouchContact> out;
    for (uint16_t status : {2, 2, 0, 1}) EXPECT_FALSE(Update(tracker, {{100, 100, 1, 1, status}}, out, true));
  }
}

// The control reports a contact that came up with its last size too; the flat exports
// with the size it came up with.
TEST(TouchTracker, WhatAContactThatCameUpIsReportedWith) {
  struct Case {
    Up up;
    int32_t width, height;
  } cases[] = {{Up::kLastPosition, 99, 98}, {Up::kLastPositionAndSize, 11, 21}};
  for (const Case& c : cases) {
    TouchTracker tracker(c.up);
    std::vector<TouchContact> r;
    ASSERT_TRUE(Update(tracker, {{0, 0, 0, 0, 0}, {100, 200, 10, 20, 2}}, r));
    ASSERT_TRUE(Update(tracker, {{0, 0, 0, 0, 0}, {150, 250, 11, 21, 2}}, r));
    ASSERT_TRUE(Update(tracker, {{0, 0, 0, 0, 0}, {999, 999, 99, 98, 0}}, r));
    EXPECT_EQ(r[1].Flag, TouchTracker::kUp);
    EXPECT_EQ(r[1].X, 150);
    EXPECT_EQ(r[1].Y, 250);
    EXPECT_EQ(r[1].Width, c.width);
    EXPECT_EQ(r[1].Height, c.height);
  }
}

TEST(TouchTracker, AnotherNewStatusOfEveryContactMakesNoChange) {
  TouchTracker tracker;
  std::vector<TouchContact> r;
  ASSERT_TRUE(Update(tracker, {{0, 0, 0, 0, 0}, {5, 5, 5, 5, 2}}, r));
  // Entry 0 follows to 1: no down, move or up anywhere.
  EXPECT_FALSE(Update(tracker, {{0, 0, 0, 0, 0}, {6, 6, 6, 6, 1}}, r));
  EXPECT_EQ(r[1].Flag, TouchTracker::kUp);
  EXPECT_EQ(r[1].X, 6);
}

TEST(TouchTracker, ScreenAndDeviceUnits) {
  struct Case {
    bool screen;
    uint16_t x, width;
    int32_t wantX, wantWidth;
  } cases[] = {
      {true, 16384, 16384, 960 + 100, 960},
      {false, 16384, 16384, 16384, 16384},
      {false, 100, 40000, 100, 40000},  // the control narrows this to -25536 itself
      {true, 32767, 32767, 1919 + 100, 1919},
  };
  for (const Case& c : cases) {
    TouchTracker tracker;
    std::vector<TouchContact> r;
    ASSERT_TRUE(
        Update(tracker, {{0, 0, 0, 0, 0}, {c.x, 0, c.width, 0, 2}}, r, c.screen, ScreenArea{100, 0, 1920, 1080}));
    EXPECT_EQ(r[1].X, c.wantX);
    EXPECT_EQ(r[1].Width, c.wantWidth);
  }
}

TEST(ScreenArea, DeviceUnitsTruncateOntoTheMonitor) {
  EXPECT_EQ(ScreenX(0x7FFF, kSecondMonitor), 1920 + 1919);
  EXPECT_EQ(ScreenY(0x7FFF, kSecondMonitor), 1079);
  EXPECT_EQ(ScreenWidth(40000, ScreenArea{0, 0, 1920, 1080}), 2343);
  EXPECT_EQ(ScreenWidth(0xFFFF, ScreenArea{0, 0, 1 << 20, 0}), 0xFFFF * 32);  // no overflow
}

TEST(LineAssembler, CamerasOfNames) {
  struct {
    const char* name;
    int camera;
  } cases[] = {{"IRD1", 0}, {"IRD1-1", 0}, {"IRD2-1", 1}, {"ITD2", 1}, {"IRD9", 8},  {"IRD", -1},
               {"IR", -1},  {"IRD0", -1},  {"IRDx", -1},  {"", -1},    {nullptr, -1}};
  for (const auto& c : cases) EXPECT_EQ(LineAssembler::CameraOfName(c.name), c.camera) << (c.name ? c.name : "null");
}

TEST(LineAssembler, ALineComesOnceAfterItsLastChunk) {
  LineAssembler line;
  std::vector<uint8_t> data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(line.Add(1024, 0, data.data(), 400), LineAssembler::Result::kPending);
  EXPECT_EQ(line.Add(1024, 400, data.data() + 400, 400), LineAssembler::Result::kPending);
  ASSERT_EQ(line.Add(1024, 800, data.data() + 800, 224), LineAssembler::Result::kComplete);
  ASSERT_EQ(line.Line().size(), 1024u);
  EXPECT_EQ(std::memcmp(line.Line().data(), data.data(), 1024), 0);
}

TEST(LineAssembler, BadChunksAreIgnored) {
  std::vector<uint8_t> data(4096, 1);
  struct Case {
    int line, offset, length;
  };
  // Nothing, a line of 0 or more than 2048 bytes, a chunk past the line's end or before it.
  const Case ignored[] = {{100, 0, 0},      {0, 0, 10},       {2049, 0, 2049}, {100, 50, 60},
                          {100, 0xFFFF, 2}, {2048, 2000, 49}, {2048, -1, 10}};
  for (const Case& c : ignored) {
    LineAssembler line;
    EXPECT_EQ(line.Add(c.line, c.offset, data.data(), c.length), LineAssembler::Result::kIgnored)
        << c.line << " " << c.offset << " " << c.length;
  }
  LineAssembler line;
  EXPECT_EQ(line.Add(100, 0, nullptr, 10), LineAssembler::Result::kIgnored);
}

TEST(LineAssembler, ALineWithALostChunkIsNotFilledWithThePreviousLine) {
  LineAssembler line;
  std::vector<uint8_t> first(1000, 0x11), second(1048, 0x22), next(1048, 0x33);
  ASSERT_EQ(line.Add(2048, 0, first.data(), 1000), LineAssembler::Result::kPending);
  ASSERT_EQ(line.Add(2048, 1000, second.data(), 1048), LineAssembler::Result::kComplete);
  EXPECT_EQ(line.Line()[999], 0x11);
  EXPECT_EQ(line.Line()[1000], 0x22);
  // The next line's first chunk is lost: its end alone must not complete it.
  EXPECT_EQ(line.Add(2048, 1000, next.data(), 1048), LineAssembler::Result::kIncomplete);
  // Nor may the broken line's bytes count for the one after it when that one's first
  // chunk is lost as well.
  EXPECT_EQ(line.Add(2048, 1000, next.data(), 1048), LineAssembler::Result::kIncomplete);
  // A line whose end was lost does not lend its bytes to the next line either.
  ASSERT_EQ(line.Add(2048, 1000, next.data(), 500), LineAssembler::Result::kPending);
  ASSERT_EQ(line.Add(2048, 0, first.data(), 1000), LineAssembler::Result::kPending);
  EXPECT_EQ(line.Add(2048, 1500, next.data(), 548), LineAssembler::Result::kIncomplete);
  // A whole line again completes.
  ASSERT_EQ(line.Add(2048, 0, first.data(), 1000), LineAssembler::Result::kPending);
  EXPECT_EQ(line.Add(2048, 1000, next.data(), 1048), LineAssembler::Result::kComplete);
}

TEST(PreviewRows, CapsAndRowOrder) {
  EXPECT_TRUE(PreviewRows::SizeAccepted(2048, 2048));
  EXPECT_TRUE(PreviewRows::SizeAccepted(1024, 4096));
  EXPECT_FALSE(PreviewRows::SizeAccepted(4076, 4096));   // over 4 M pixels
  EXPECT_FALSE(PreviewRows::SizeAccepted(1, 4097));      // too high
  EXPECT_FALSE(PreviewRows::SizeAccepted(4076, 65535));  // about 1 GB of bitmap
  EXPECT_FALSE(PreviewRows::SizeAccepted(0, 5));
  EXPECT_FALSE(PreviewRows::SizeAccepted(5, -1));

  EXPECT_EQ(PreviewRows::MemoryRow(5, 2), 0);
  EXPECT_EQ(PreviewRows::MemoryRow(5, -2), 4);
  EXPECT_EQ(PreviewRows::MemoryRow(5, 3), -1);
  EXPECT_EQ(PreviewRows::MemoryRow(5, -3), -1);

  PreviewRows rows;
  rows.Allocate(5);
  for (int32_t r : {0, -2, 1, 1, 1, -1}) EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, r))) << r;
  EXPECT_TRUE(rows.Mark(PreviewRows::MemoryRow(5, 2)));
  // The next picture starts empty.
  EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, 2)));
  // Dropped flags: the rows that came before count no more.
  for (int32_t r : {2, 1, 0, -1}) EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, r))) << r;
  rows.Drop();
  EXPECT_FALSE(rows.Present());
  rows.Allocate(5);
  EXPECT_FALSE(rows.Mark(PreviewRows::MemoryRow(5, -2)));
}

}  // namespace
}  // namespace qm8_hid_library
