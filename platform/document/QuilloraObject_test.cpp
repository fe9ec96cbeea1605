#include "platform/document/QuilloraObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/document/PageTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraObjects.h"

namespace quillora {
namespace document {
namespace {

using testsupport::ObjectList;

// The base's own behaviour, seen through the simplest concrete object: a bitmap object
// on a null resource (0 x 0, placed at its centre point).
Ptr<QuilloraObject> objectAt(float x, float y) {
  return QuilloraBitmapObject::create(CreateQuilloraNullResource(7), 0, 1.0f, 0.0f, x, y);
}

TEST(QuilloraObjectErasedAt, EmptyPathErasesNothing) {
  Ptr<QuilloraObject> o = objectAt(0, 0);
  EXPECT_FALSE(o->isErasedAt(0, 0));
  EXPECT_FALSE(o->isErasedAt(-1e30f, 1e30f));
}

TEST(QuilloraObjectErasedAt, AnOpenPathCountsAsClosedButStaysAsItIs) {
  Ptr<QuilloraObject> o = objectAt(0, 0);
  o->setId(5);
  o->addErasePoint(QuilloraWidthPoint{0, 10, 10, 4});
  const Bytes stored = o->toBin();
  EXPECT_TRUE(o->isErasedAt(12, 10)) << "the rim counts: distance 2 is half the width";
  EXPECT_FALSE(o->isErasedAt(12.1f, 10));
  EXPECT_TRUE(o->isErasedAt(10, 8));
  // A tap on a stored object may change its selection, never its record.
  EXPECT_EQ(o->erasePath()[0].flag, 0);
  const Bytes after = o->toBin();
  EXPECT_EQ(std::vector<uint8_t>(after.data(), after.data() + after.size()),
            std::vector<uint8_t>(stored.data(), stored.data() + stored.size()));
}

TEST(QuilloraObjectErasedAt, SegmentsTakeTheWidthOfTheirFirstPoint) {
  Ptr<QuilloraObject> o = objectAt(0, 0);
  o->addErasePoint(QuilloraWidthPoint{0, 0, 0, 2});
  o->addErasePoint(QuilloraWidthPoint{1, 10, 0, 6});
  // A second run of one point, far away.
  o->addErasePoint(QuilloraWidthPoint{1, 100, 100, 2});
  struct Case {
    float x, y;
    bool erased;
  };
  const Case kCases[] = {
      {5, 0.9f, true},    // the segment's radius is 1, from the first point
      {5, 1.1f, false},   // not 3, although the second point is wider
      {10, 2.9f, true},   // the disc of radius 3 at the run's last point
      {-1, 0, true},      // the segment's round end at its first point
      {-1.1f, 0, false},
      {101, 100, true},   // a run of one point is a disc
      {50, 50, false},    // runs are not joined
  };
  for (const Case& c : kCases) EXPECT_EQ(o->isErasedAt(c.x, c.y), c.erased) << c.x << ", " << c.y;
}

TEST(QuilloraObjectCopy, CloneKeepsSelectionFlagsAndPathButNotTheId) {
  Ptr<QuilloraObject> o = QuilloraBitmapObject::create(CreateQuilloraNullResource(7), 0x03, 1, 0, 0, 0);
  o->setId(99);
  o->addErasePoint(QuilloraWidthPoint{1, 1, 2, 3});
  ASSERT_EQ(o->selectInPolygon(nullptr, nullptr, 0, 2), 1);

  Ptr<QuilloraObject> copy = o->clone();
  EXPECT_EQ(copy->id(), 0);
  EXPECT_EQ(copy->owner(), 2);
  EXPECT_EQ(copy->flags(), 0x03);
  ASSERT_EQ(copy->erasePath().GetSize(), 1);
  copy->addErasePoint(QuilloraWidthPoint{1, 4, 5, 6});
  EXPECT_EQ(o->erasePath().GetSize(), 1) << "the copy's path is its own";
}

TEST(QuilloraObjects, BoundsOfNothingAreTheEmptyRectangle) {
  ObjectList list;
  RectF out(1, 2, 3, 4);
  EXPECT_EQ(&list.getBounds(out), &out);
  EXPECT_EQ(out, RectF::empty());
  EXPECT_TRUE(out.isEmpty());
}

TEST(QuilloraObjects, BoundsUniteEveryObjectWhoeverSelectedIt) {
  ObjectList list;
  list.insert(0, objectAt(10, 20));
  list.insert(1, objectAt(-5, 3));
  list.insert(0, objectAt(7, 40));
  ASSERT_EQ(list.get(1)->selectInPolygon(nullptr, nullptr, 0, 4), 1);
  RectF out;
  list.getBounds(out);
  EXPECT_EQ(out, RectF(-5, 3, 10, 40));
}

}  // namespace
}  // namespace document
}  // namespace quillora
