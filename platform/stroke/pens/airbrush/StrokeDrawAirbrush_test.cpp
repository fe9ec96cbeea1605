// The airbrush's live stroke on its real worker, committing into a real archive: its
// tool, raw samples (the first of a touch and a resting tip lay nothing), two samples of
// one time stamp, time stamps that run back or wrap, a tap that stores nothing, and a
// cancel whose redraw does not lay the other contact's paint twice.
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawAirbrush::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::PenRig;

// Width 4: the most a point lays at full flow is 255 / 4 = 63.
const Bytes kFullFlow = FogLineInfo::toBytes(4.0f, 0xFF203080, 255);
const Bytes kHalfFlow = FogLineInfo::toBytes(4.0f, 0xFF203080, 128);

std::string pointsText(const CArray<Point>& points) {
  std::string out;
  for (const Point& p : points) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%g,%g:%d%s", out.empty() ? "" : " ", p.x, p.y, p.opacity, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

Ptr<StrokeDrawAirbrush> airbrush(PenRig& rig, const Bytes& style) {
  return rig.penStroke<StrokeDrawAirbrush>(StrokeDrawAirbrush::toolBytes(), style);
}

TEST(StrokeDrawAirbrushTool, ToolIdFogStyleAndTheToolCheck) {
  installPens();
  EXPECT_EQ(bytesOf(StrokeDrawAirbrush::toolBytes()), (ByteVector{14, 0, 0}));
  Ptr<ToolInfo> tool = ToolInfo::create(StrokeDrawAirbrush::toolBytes());
  ASSERT_TRUE(dynamic_cast<StrokeDrawAirbrush::StrokeDrawAirbrushToolInfo*>(tool.get()));
  EXPECT_EQ(tool->releaseDelay(), 0) << "released as soon as no contact is down";
  EXPECT_EQ(tool->family(), ToolInfo::kAirbrush);

  PenRig rig;
  testsupport::TraceLog trace;
  EXPECT_FALSE(airbrush(rig, SolidLineInfo::toBytes(4.0f, 0xFF000000))) << "a style without flow";
  EXPECT_EQ(trace.count("E Airbrush: line style without flow"), 1);
  Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, kHalfFlow);
  ASSERT_TRUE(stroke);
  EXPECT_NEAR(stroke->depositBase(), 0.9326664f, 1e-6f);
  EXPECT_EQ(stroke->control(-1, StrokeDrawAirbrush::createToolInfo(0).get()), 1);
  EXPECT_EQ(stroke->control(-1, StrokeDrawNormal::createToolInfo(0).get()), 0);
}

TEST(StrokeDrawAirbrushLive, RawSamplesWithoutTheFirstOrARestingTip) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, kFullFlow);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 10, -1, t);
  stroke->move(1, 20, 10, -1, t + 10);
  stroke->move(1, 20, 10, -1, t + 30);
  stroke->up(1, 30, 10, -1, t + 40);
  ASSERT_TRUE(rig.release(*stroke, 2));
  // Unsmoothed, as sprayed; full flow lays 255 / width per point.
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "20,10:63 30,10:63|");
}

// Two samples of one time stamp: the second smooths with the last measured speed and its
// distance is measured from the first. Half flow at width 4 over t ms lays
// (1 - (127/255)^(t/10)) / 4 * 255. Time stamps that wrap give the same paint.
TEST(StrokeDrawAirbrushLive, SamplesOfOneTimeStampAndWrappingTimeStamps) {
  for (const uint32_t start : {1000u, 0x7FF8u, 0xFFF8u}) {
    SCOPED_TRACE(start);
    PenRig rig;
    ASSERT_TRUE(rig.note.attach());
    Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, kHalfFlow);
    stroke->down(1, 0, 10, -1, start);
    stroke->move(1, 10, 10, -1, start + 10);  // speed 0.5: 20 ms, 47
    stroke->move(1, 16, 10, -1, start + 10);  // speed (1 + 0.5) / 2, 6 pixels: 8 ms, 27
    stroke->up(1, 30, 10, -1, start + 20);    // speed (2 + 0.75) / 2, 14 pixels: 10.18 ms, 32
    ASSERT_TRUE(rig.release(*stroke, 2));
    EXPECT_EQ(pointsText(stroke->pointsOf(1)), "10,10:47 16,10:27 30,10:32|");
  }
}

// A time stamp 5 ms before the previous one reads as a pause of 65531 ms, not as a
// negative time whose low 8 bits would make a nearly opaque dab.
TEST(StrokeDrawAirbrushLive, ATimeStampRunningBackReadsAsALongPause) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, kHalfFlow);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 0, 10, -1, t);
  stroke->move(1, 10, 10, -1, t + 10);
  // lastSpeed 10 / 65531, speed about 0.25: 10 pixels take 40 ms: 59.
  stroke->up(1, 20, 10, -1, t + 5);
  ASSERT_TRUE(rig.release(*stroke, 2));
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "10,10:47 20,10:59|");
}

// The tap's contact holds no point: nothing is drawn, committed or sent.
TEST(StrokeDrawAirbrushLive, ATapStoresNothing) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  for (const uint32_t held : {0u, 30u}) {
    SCOPED_TRACE(held);
    Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, kFullFlow);
    const uint32_t t = rig.clock.now();
    const size_t before = rig.note.store->received().size();
    stroke->down(1, 50, 40, -1, t);
    stroke->up(1, 50, 40, -1, t + held);
    ASSERT_TRUE(rig.release(*stroke, 1));
    EXPECT_EQ(stroke->pointsOf(1).GetSize(), 0);
    EXPECT_EQ(rig.note.store->received().size(), before);
    EXPECT_EQ(rig.note.archive->historyIds().GetSize(), 1);
    EXPECT_EQ(rig.note.archive->page()->count(), 0);
    EXPECT_EQ(rig.coverage()->touchedBox(), IRect::empty()) << "nothing drawn";
  }
}

TEST(StrokeDrawAirbrushLive, ACancelLeavesTheOtherContactsPaintAsIfSprayedAlone) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawAirbrush> stroke = airbrush(rig, FogLineInfo::toBytes(10.0f, 0xFF000000, 200));
  const uint32_t t = rig.clock.now();
  // Contact 1 across, contact 2 down through it, both slow enough to lay dense paint.
  stroke->down(1, 10, 60, -1, t);
  stroke->down(2, 80, 10, -1, t);
  for (int i = 1; i <= 14; ++i) {
    stroke->move(1, 10.0f + 10.0f * i, 60, -1, t + 16 * i);
    stroke->move(2, 80, 10.0f + 7.0f * i, -1, t + 16 * i);
  }
  ASSERT_TRUE(rig.awaitPenPoints(*stroke, 1, 14));
  ASSERT_TRUE(rig.awaitPenPoints(*stroke, 2, 14));
  const CArray<Point> one = stroke->pointsOf(1);
  rig.note.dispatcher.runWakes();
  rig.view.calls.clear();

  stroke->cancel(2, t + 300);
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    return std::any_of(rig.view.calls.begin(), rig.view.calls.end(),
                       [](const std::string& c) { return c.rfind("update 0 ", 0) == 0; });
  }));
  Ptr<wCalcBitmap8> alone = wCalcBitmap8::create(160, 120);
  Ptr<StrokeDrawAirbrush::Drawable> drawable =
      new StrokeDrawAirbrush::Drawable(0xFF000000, 10.0f, PenDrawable::kColourEdge, alone, Matrix23());
  IRect box = IRect::unbounded();
  drawable->renderPoints(one, 0, -1, box);
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*alone));
  EXPECT_GT(rig.coverage()->row(60)[80], 0) << "where the cancelled contact crossed";

  stroke->up(1, 160, 60, -1, t + 320);
  ASSERT_TRUE(rig.release(*stroke, 2));
  ASSERT_EQ(rig.note.archive->page()->count(), 1);
  EXPECT_EQ(dynamic_cast<StrokeDrawAirbrush::MyObject*>(rig.note.archive->page()->get(0).get())->regions().GetSize(),
            1);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
