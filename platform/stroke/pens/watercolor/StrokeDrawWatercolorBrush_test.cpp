// The watercolour brush's live stroke on its real worker, committing into a real archive:
// its tool, points that grow while young within the cap of when they were laid (for a
// mouse, a touch's large size and a size of 0, and when the time stamps pass 0x7FFF or
// wrap), and a repeated input that stores one point.
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using Point = StrokeDrawWatercolorBrush::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::PenRig;

const Bytes kStyle = SolidLineInfo::toBytes(10.0f, 0xFF2080C0);

Ptr<StrokeDrawWatercolorBrush> brush(PenRig& rig) {
  return rig.penStroke<StrokeDrawWatercolorBrush>(StrokeDrawWatercolorBrush::toolBytes(), kStyle);
}

TEST(StrokeDrawWatercolorBrushTool, ToolIdAndTheToolCheck) {
  installPens();
  EXPECT_EQ(bytesOf(StrokeDrawWatercolorBrush::toolBytes()), (ByteVector{17, 0, 0}));
  Ptr<ToolInfo> tool = ToolInfo::create(StrokeDrawWatercolorBrush::toolBytes());
  ASSERT_TRUE(dynamic_cast<StrokeDrawWatercolorBrush::StrokeDrawWatercolorBrushToolInfo*>(tool.get()));
  EXPECT_EQ(tool->releaseDelay(), 0);
  PenRig rig;
  EXPECT_FALSE(rig.penStroke<StrokeDrawWatercolorBrush>(StrokeDrawWatercolorBrush::toolBytes(),
                                                         EraserLineInfo::toBytes(10.0f)));
  Ptr<StrokeDrawWatercolorBrush> stroke = brush(rig);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->control(-1, StrokeDrawWatercolorBrush::createToolInfo(0).get()), 1);
  EXPECT_EQ(stroke->control(-1, StrokeDrawNormal::createToolInfo(0).get()), 0);
}

// Points laid at 0, 50, 150, 300 and 400 ms of a touch that lifts at 650 ms, line width
// 10. With a mouse (factor 1) each is born at 1; the point laid at 50 ms is 100 ms old
// when the third arrives and would grow to 4.6, but its cap is 3.6.
TEST(StrokeDrawWatercolorBrushLive, PointsGrowWhileYoungWithinTheirCap) {
  struct Case {
    const char* what;
    uint32_t start;
    float size;
    std::vector<float> widths;
  };
  const std::vector<float> mouse = {2.0f, 3.6f, 6.4f, 4.6f, 1.0f, 1.0f};
  const Case kCases[] = {
      {"a mouse", 1000, -1.0f, mouse},
      {"a mouse across 0x7FFF", 0x7FE0, -1.0f, mouse},
      {"a mouse across the wrap", 0xFFE0, -1.0f, mouse},
      {"a touch of size 20 grows only after its first 250 ms", 1000, 20.0f, {20, 20, 20, 92, 20, 20}},
      {"size 0: width 0, never growing", 1000, 0.0f, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PenRig rig(320, 120);
    ASSERT_TRUE(rig.note.attach());
    Ptr<StrokeDrawWatercolorBrush> stroke = brush(rig);
    stroke->down(1, 10, 60, c.size, c.start);
    for (const uint32_t ms : {50u, 150u, 300u, 400u}) stroke->move(1, 10.0f + 0.4f * ms, 60, c.size, c.start + ms);
    stroke->up(1, 270, 60, c.size, c.start + 650);
    ASSERT_TRUE(rig.release(*stroke, 2));
    const CArray<Point> points = stroke->pointsOf(1);
    ASSERT_EQ(points.GetSize(), static_cast<int>(c.widths.size()));
    for (int i = 0; i < points.GetSize(); ++i) EXPECT_NEAR(points[i].width, c.widths[i], 1e-5f) << i;
    ASSERT_EQ(rig.note.archive->page()->count(), 1);
    auto* stored = dynamic_cast<StrokeDrawWatercolorBrush::MyObject*>(rig.note.archive->page()->get(0).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->points()[1].width, points[1].width);
  }
}

TEST(StrokeDrawWatercolorBrushLive, ARepeatedInputStoresOnePoint) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawWatercolorBrush> stroke = brush(rig);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 10, -1, t);
  stroke->move(1, 10, 10, -1, t);
  stroke->up(1, 40, 10, -1, t + 5);
  ASSERT_TRUE(rig.release(*stroke, 2));
  EXPECT_EQ(stroke->pointsOf(1).GetSize(), 2);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
