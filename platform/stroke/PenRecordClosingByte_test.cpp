// The closing 0 byte after the last point group is never read: a pen record that lacks
// only that byte reads through the installed readers, and saving writes the byte back.
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using testsupport::bytesOf;
using testsupport::ByteVector;
using testsupport::toBytes;

// Two runs, nine points: two flag groups.
template <class Object, class Point>
Ptr<QuilloraObject> withPoints(Object* object, std::function<Point(int)> point) {
  // The bytes of this id, 00 01 02 03, all differ, so two of them swapped on the way through a
  // record would give another id.
  object->setId(0x10203);
  // Flags go in groups of eight, so point 8 sits alone in the second group and the cut comes right
  // after a partly filled one.
  for (int i = 0; i < 9; ++i) object->addPoint(point(i));
  return object;
}

document::QuilloraWidthPoint widthPoint(int i) {
  // The flag marks the last point of a run: points 0 to 3 form one run, 4 to 8 the next. Point 4
  // is (22, 24) with width 5.
  return {i == 3 || i == 8 ? 1 : 0, 10.0f + 3.0f * i, 20.0f + i, 4.0f + i % 3};
}

TEST(PenRecordClosingByte, ARecordCutBeforeItsClosingByteReadsAndWritesBackWhole) {
  // Has to come before the reads below, which go through the readers it installs.
  installPens();
  struct Case {
    const char* what;
    uint16_t head;
    Ptr<QuilloraObject> object;
  };
  // The point type is spelled out in each call because it can't be deduced from a lambda passed as
  // std::function.
  const Case kCases[] = {
      {"marker", 0x2030,
       withPoints<StrokeDrawMarkerPen::MyObject, document::QuilloraWidthPoint>(
           new StrokeDrawMarkerPen::MyObject(2, 0xFF102030, 0), widthPoint)},
      {"airbrush", 0x2060,
       withPoints<StrokeDrawAirbrush::MyObject, document::QuilloraOpacityPoint>(
           new StrokeDrawAirbrush::MyObject(0, 6.0f, 0xFF102030, 0),
           [](int i) {
             // The opacity runs from 40 to 48, so each point has its own; the cast is needed
             // because braces refuse to narrow an int.
             return document::QuilloraOpacityPoint{i == 8 ? 1 : 0, 5.0f + i, 7.0f + 2.0f * i,
                                                   static_cast<uint8_t>(40 + i)};
           })},
      {"outline pen", 0x2080,
       withPoints<StrokeDrawOutlinePen::MyObject, document::QuilloraWidthPoint>(
           new StrokeDrawOutlinePen::MyObject(0, 0xFF102030, 0xFFE0C000, 2.0f, 0), widthPoint)},
      {"watercolour brush", 0x2090,
       withPoints<StrokeDrawWatercolorBrush::MyObject, document::QuilloraWidthPoint>(
           new StrokeDrawWatercolorBrush::MyObject(0, 0xFF2080C0, 0), widthPoint)},
      {"chalk", 0x2020,
       withPoints<StrokeDrawChalk::MyObject, document::QuilloraWidthOpacityPoint>(
           new StrokeDrawChalk::MyObject(0, 0xFF102030, 0),
           [](int i) {
             return document::QuilloraWidthOpacityPoint{i == 8 ? 1 : 0, 5.0f + i, 7.0f + i, 4.0f, 200};
           })},
      {"crayon", 0x2050,
       withPoints<StrokeDrawCrayon::MyObject, document::QuilloraWidthOpacityPoint>(
           new StrokeDrawCrayon::MyObject(0, 0xFF102030, 0),
           [](int i) {
             return document::QuilloraWidthOpacityPoint{i == 8 ? 1 : 0, 5.0f + i, 7.0f + i, 4.0f, 200};
           })},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ByteVector whole = bytesOf(c.object->toBin());
    // Also guards the indexing, back() and end() - 1 below, which are undefined on an empty
    // vector.
    ASSERT_GT(whole.size(), 30u);
    ASSERT_EQ(whole[0] << 8 | whole[1], c.head);
    // Makes sure that the cut takes off the closing byte and not the end of the point data.
    ASSERT_EQ(whole.back(), 0);
    const ByteVector cut(whole.begin(), whole.end() - 1);
    Ptr<QuilloraObject> back = document::PenRecordReaders::read(c.head, toBytes(cut));
    // Moves on to the next pen, where an ASSERT would end the whole test; a null must not reach
    // the dereferences below.
    if (!back) {
      ADD_FAILURE() << "refused";
      continue;
    }
    // typeid of the dereferenced pointers gives the class of the objects themselves, which equal
    // bytes alone wouldn't prove.
    EXPECT_TRUE(typeid(*back) == typeid(*c.object)) << "read as another kind of object";
    EXPECT_EQ(bytesOf(back->toBin()), whole);
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
