// A pen object read from its record has the runs, boxes and open run that adding its
// points one by one gives: the reader makes them in one pass, and a point added after
// the read continues or opens a run as it would have on the object written.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

template <class Object>
void expectSameRegions(const Object& read, const Object& built) {
  ASSERT_EQ(read.points().GetSize(), built.points().GetSize());
  ASSERT_EQ(read.regions().GetSize(), built.regions().GetSize());
  for (int i = 0; i < built.regions().GetSize(); ++i) {
    SCOPED_TRACE(i);
    const PenRegion& a = read.regions()[i];
    const PenRegion& b = built.regions()[i];
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.minX, b.minX);
    EXPECT_EQ(a.minY, b.minY);
    EXPECT_EQ(a.maxX, b.maxX);
    EXPECT_EQ(a.maxY, b.maxY);
    EXPECT_EQ(a.owner, 0);
  }
}

// The flags of the points of each case: the last run open or closed, a run of one
// point, no points at all.
const std::vector<std::vector<int>> kFlagCases = {
    {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 1},
    {1},
    {},
};

// Point i of a case, its width (where the point has one) wide in the middle of a run so
// that each point's own width shapes the box.
struct Sample {
  int32_t flag;
  float x, y, width;
};
Sample sampleAt(int i, int32_t flag) {
  return Sample{flag, 10.0f + 3.0f * i, 40.0f - 2.0f * i, i == 5 ? 9.0f : 2.0f + 0.5f * (i % 3)};
}

// For each flag case: the object built point by point, written and read back, and
// after one more point on each; same(read, built) compares what the pen keeps beside.
template <class Object, class Point>
void checkPen(std::function<Ptr<Object>()> make, std::function<Point(const Sample&)> point,
              std::function<void(const Object&, const Object&)> same = nullptr) {
  for (const std::vector<int>& flags : kFlagCases) {
    SCOPED_TRACE(::testing::Message() << flags.size() << " points");
    Ptr<Object> built = make();
    for (size_t i = 0; i < flags.size(); ++i) built->addPoint(point(sampleAt(static_cast<int>(i), flags[i])));
    const Bytes record = built->toBin();
    ASSERT_GT(record.size(), 2);
    const uint16_t head = static_cast<uint16_t>(record.data()[0] << 8 | record.data()[1]);
    Ptr<document::QuilloraObject> object = Object::fromBytes(head, record);
    ASSERT_NE(object, nullptr);
    auto* read = static_cast<Object*>(object.get());
    expectSameRegions(*read, *built);
    if (same) same(*read, *built);

    const Point more = point(Sample{0, 90.0f, 5.0f, 12.0f});
    built->addPoint(more);
    read->addPoint(more);
    expectSameRegions(*read, *built);
    if (same) same(*read, *built);
  }
}

document::QuilloraWidthPoint widthPoint(const Sample& s) { return {s.flag, s.x, s.y, s.width}; }

TEST(PenRecordRegions, EveryPenReadsTheRunsItsPointsMake) {
  {
    SCOPED_TRACE("normal");
    checkPen<StrokeDrawNormal::MyObject, document::QuilloraPoint>(
        [] { return new StrokeDrawNormal::MyObject(0, 5.0f, 0xFF000000, 0); },
        [](const Sample& s) { return document::QuilloraPoint{s.flag, s.x, s.y}; });
  }
  {
    SCOPED_TRACE("marker");
    checkPen<StrokeDrawMarkerPen::MyObject, document::QuilloraWidthPoint>(
        [] { return new StrokeDrawMarkerPen::MyObject(0, 0x80FFFF00, 0); }, widthPoint,
        [](const StrokeDrawMarkerPen::MyObject& a, const StrokeDrawMarkerPen::MyObject& b) {
          EXPECT_EQ(a.maxWidth(), b.maxWidth());
        });
  }
  {
    SCOPED_TRACE("outline pen");
    checkPen<StrokeDrawOutlinePen::MyObject, document::QuilloraWidthPoint>(
        [] { return new StrokeDrawOutlinePen::MyObject(0, 0xFF000000, 0xFFFFFFFF, 1.5f, 0); }, widthPoint,
        [](const StrokeDrawOutlinePen::MyObject& a, const StrokeDrawOutlinePen::MyObject& b) {
          EXPECT_EQ(a.maxWidth(), b.maxWidth());
        });
  }
  {
    SCOPED_TRACE("watercolour brush");
    checkPen<StrokeDrawWatercolorBrush::MyObject, document::QuilloraWidthPoint>(
        [] { return new StrokeDrawWatercolorBrush::MyObject(0, 0xFF3060C0, 0); }, widthPoint);
  }
  {
    SCOPED_TRACE("airbrush");
    checkPen<StrokeDrawAirbrush::MyObject, document::QuilloraOpacityPoint>(
        [] { return new StrokeDrawAirbrush::MyObject(0, 7.0f, 0xFF3060C0, 0); },
        [](const Sample& s) { return document::QuilloraOpacityPoint{s.flag, s.x, s.y, 77}; });
  }
  {
    SCOPED_TRACE("chalk");
    checkPen<StrokeDrawChalk::MyObject, document::QuilloraWidthOpacityPoint>(
        [] { return new StrokeDrawChalk::MyObject(0, 0xFFE0E0E0, 0); },
        [](const Sample& s) { return document::QuilloraWidthOpacityPoint{s.flag, s.x, s.y, s.width, 200}; });
  }
  {
    SCOPED_TRACE("crayon");
    checkPen<StrokeDrawCrayon::MyObject, document::QuilloraWidthOpacityPoint>(
        [] { return new StrokeDrawCrayon::MyObject(0, 0xFFC04020, 0); },
        [](const Sample& s) { return document::QuilloraWidthOpacityPoint{s.flag, s.x, s.y, s.width, 200}; });
  }
}

// count points within [0, 6] x [0, 4], the flag set on those in ends, then the points in
// moved put in their places (keeping their flags).
std::vector<document::QuilloraPoint> pointsWith(int count, std::vector<int> ends,
                                                std::vector<std::pair<int, document::QuilloraPoint>> moved) {
  std::vector<document::QuilloraPoint> points;
  for (int i = 0; i < count; ++i) {
    points.push_back(document::QuilloraPoint{0, static_cast<float>(i % 7), static_cast<float>(i % 5)});
  }
  for (int end : ends) points[static_cast<size_t>(end)].flag = 1;
  for (const auto& [i, p] : moved) {
    points[static_cast<size_t>(i)].x = p.x;
    points[static_cast<size_t>(i)].y = p.y;
  }
  return points;
}

// The pens of one width box a run from its extreme points: each extreme on an even
// point, on an odd one, on the last point of a run of odd length, and a coordinate that
// is not a number (which a box never takes). A group of eight points in which no run ends
// is read eight at a time: the extremes in each place of such groups, in a run over
// several of them, after a run that ends on a group's last point and in an open last run.
TEST(PenRecordRegions, OneWidthPensBoxTheirRunsWhicheverPointIsExtreme) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<document::QuilloraPoint> points;
  };
  const Case cases[] = {
      {"whole groups, extremes on their first and last points",
       pointsWith(20, {19}, {{0, {0, -50, 1}}, {7, {0, 1, -60}}, {8, {0, 70, 2}}, {15, {0, 3, 80}}})},
      {"whole groups, extremes inside them",
       pointsWith(20, {19}, {{3, {0, 1, 90}}, {5, {0, -90, 1}}, {10, {0, 2, -91}}, {12, {0, 92, 3}}})},
      {"whole groups, extremes after them", pointsWith(20, {19}, {{16, {0, -5, 9}}, {19, {0, 9, -5}}})},
      {"whole groups with coordinates that are not numbers",
       pointsWith(17, {16}, {{0, {0, nan, nan}}, {1, {0, nan, 30}}, {9, {0, 40, nan}}, {14, {0, nan, -2}}})},
      {"a run ending on a group's last point, then runs over whole groups",
       pointsWith(40, {7, 23}, {{2, {0, -8, 1}}, {9, {0, 50, 2}}, {14, {0, 1, -9}}, {30, {0, -70, 60}}})},
      {"one open run over whole groups", pointsWith(16, {}, {{6, {0, -1, 44}}, {11, {0, 33, -4}}})},
      {"extremes on odd points", {{0, 5, 5}, {0, -3, 9}, {0, 4, 4}, {1, 12, -2}}},
      {"extremes on even points", {{0, -7, 30}, {0, 1, 2}, {0, 20, -8}, {0, 3, 3}, {1, 2, 2}}},
      {"extremes on an odd run's last point", {{0, 1, 1}, {0, 2, 2}, {1, 40, -40}, {0, 0, 0}, {0, -1, 1}, {0, 5, 5}}},
      {"one point", {{1, 3, 4}}},
      {"coordinates that are not numbers", {{0, nan, 2}, {0, 4, nan}, {0, nan, nan}, {1, 6, 1}, {0, nan, nan}}},
      {"negative and positive zero", {{0, 0.0f, -0.0f}, {0, -0.0f, 0.0f}, {1, 0.0f, 0.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ptr<StrokeDrawNormal::MyObject> normal = new StrokeDrawNormal::MyObject(0, 5.0f, 0xFF000000, 0);
    Ptr<StrokeDrawAirbrush::MyObject> airbrush = new StrokeDrawAirbrush::MyObject(0, 3.0f, 0xFF3060C0, 0);
    for (const document::QuilloraPoint& p : c.points) {
      normal->addPoint(p);
      airbrush->addPoint(document::QuilloraOpacityPoint{p.flag, p.x, p.y, 90});
    }
    Ptr<document::QuilloraObject> normalRead = StrokeDrawNormal::MyObject::fromBytes(0x2010, normal->toBin());
    ASSERT_NE(normalRead, nullptr);
    expectSameRegions(*static_cast<StrokeDrawNormal::MyObject*>(normalRead.get()), *normal);
    const Bytes airbrushRecord = airbrush->toBin();
    Ptr<document::QuilloraObject> airbrushRead = StrokeDrawAirbrush::MyObject::fromBytes(
        static_cast<uint16_t>(airbrushRecord.data()[0] << 8 | airbrushRecord.data()[1]), airbrushRecord);
    ASSERT_NE(airbrushRead, nullptr);
    expectSameRegions(*static_cast<StrokeDrawAirbrush::MyObject*>(airbrushRead.get()), *airbrush);
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
