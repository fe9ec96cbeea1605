// The outline pen's live stroke on its real worker, committing into a real archive: its
// tool, the full width of a touch's first 100 ms and the taper of its last 30 ms (also
// when the time stamps pass 0x7FFF or wrap), and a cancel that clears the whole band.
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawOutlinePen::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::PenRig;

// Width 9: a third is 3; band 4.5.
const Bytes kStyle = TwoColorSolidLineInfo::toBytes(9.0f, 0xFF000000, 0xFFFFD000);

Ptr<StrokeDrawOutlinePen> outlinePen(PenRig& rig) {
  return rig.penStroke<StrokeDrawOutlinePen>(StrokeDrawOutlinePen::toolBytes(), kStyle);
}

std::vector<float> widthsOf(const CArray<Point>& points) {
  std::vector<float> out;
  for (const Point& p : points) out.push_back(p.width);
  return out;
}

TEST(StrokeDrawOutlinePenTool, ToolIdTwoColourStyleAndTheToolCheck) {
  installPens();
  EXPECT_EQ(bytesOf(StrokeDrawOutlinePen::toolBytes()), (ByteVector{16, 0x02, 0xBC}));
  Ptr<ToolInfo> tool = ToolInfo::create(StrokeDrawOutlinePen::toolBytes());
  ASSERT_TRUE(dynamic_cast<StrokeDrawOutlinePen::StrokeDrawOutlinePenToolInfo*>(tool.get()));
  EXPECT_EQ(tool->releaseDelay(), 700);
  PenRig rig;
  EXPECT_FALSE(rig.penStroke<StrokeDrawOutlinePen>(StrokeDrawOutlinePen::toolBytes(),
                                                    SolidLineInfo::toBytes(9.0f, 0xFF000000)))
      << "a style without a second colour";
  Ptr<StrokeDrawOutlinePen> stroke = outlinePen(rig);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->control(-1, StrokeDrawOutlinePen::createToolInfo(700).get()), 1);
  EXPECT_EQ(stroke->control(-1, StrokeDrawOutlinePen::createToolInfo(0).get()), 0);
}

// One point every 10 ms for the touch's length. A touch of 80 ms stays at full width; a
// touch of 200 ms keeps its last 30 ms thinner, the newest point at a third.
TEST(StrokeDrawOutlinePenLive, TheLast30MsOfATouchTaper) {
  struct Case {
    const char* what;
    uint32_t start;
    int length;
    std::vector<float> widths;
  };
  std::vector<float> full(18, 9.0f);
  std::vector<float> tapered = full;
  tapered.insert(tapered.end(), {7.0f, 5.0f, 3.0f});
  const Case kCases[] = {
      {"80 ms", 1000, 80, std::vector<float>(9, 9.0f)},
      {"200 ms", 1000, 200, tapered},
      {"200 ms across 0x7FFF", 0x7FC0, 200, tapered},
      {"200 ms across the wrap", 0xFFC0, 200, tapered},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PenRig rig(400, 120);
    ASSERT_TRUE(rig.note.attach());
    Ptr<StrokeDrawOutlinePen> stroke = outlinePen(rig);
    stroke->down(1, 10, 60, -1, c.start);
    for (int ms = 10; ms < c.length; ms += 10) stroke->move(1, 10.0f + 1.5f * ms, 60, -1, c.start + ms);
    stroke->up(1, 10.0f + 1.5f * c.length, 60, -1, c.start + c.length);
    ASSERT_TRUE(rig.release(*stroke, 2));
    EXPECT_EQ(widthsOf(stroke->pointsOf(1)), c.widths);
    ASSERT_EQ(rig.note.archive->page()->count(), 1);
    auto* stored = dynamic_cast<StrokeDrawOutlinePen::MyObject*>(rig.note.archive->page()->get(0).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(widthsOf(stored->points()), c.widths);
    EXPECT_EQ(stored->bandWidth(), 4.5f);
    EXPECT_EQ(stored->secondColour(), 0xFFFFD000u);
  }
}

TEST(StrokeDrawOutlinePenLive, ACancelClearsTheWholeBand) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawOutlinePen> stroke = outlinePen(rig);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 20, 60, -1, t);
  for (int i = 1; i <= 12; ++i) stroke->move(1, 20.0f + 10.0f * i, 60.0f + (i % 3) * 6.0f, -1, t + 10 * i);
  ASSERT_TRUE(rig.awaitPenPoints(*stroke, 1, 13));
  ASSERT_GT(rig.coverage()->row(60)[12], 0) << "8 pixels out: on the band around the core of 4.5";
  rig.note.dispatcher.runWakes();
  rig.view.calls.clear();
  stroke->cancel(1, t + 200);
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    return std::any_of(rig.view.calls.begin(), rig.view.calls.end(),
                       [](const std::string& c) { return c.rfind("update 0 ", 0) == 0; });
  }));
  Ptr<bitmap::wBitmap8> empty = bitmap::testsupport::filledBitmap8(160, 120, 0);
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*empty));
  ASSERT_TRUE(rig.release(*stroke, 1));
  EXPECT_EQ(rig.note.archive->page()->count(), 0);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
