/*
 * Checks an object that keeps a record's bytes without understanding them: reading and refusing
 * records, an eraser pass, resource lookup and replacement, drawing and duplication. The record
 * builder makes the bytes, a small wrapper reads them, and a map-backed pool answers the resource
 * ids and remembers which were asked for. The recurring check compares the bytes written back with
 * the bytes read. The drawing tests also need a PNG codec, which their fixture holds for the
 * length of the test.
 */
#include "platform/document/QuilloraUnknownObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RecordError.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraPage.h"

namespace quillora {
namespace document {
namespace {

using ByteVector = std::vector<uint8_t>;
using testsupport::MapPool;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// An object record of kind 0x150: the common prefix naming resources, then tail.
ByteVector record(const std::vector<int64_t>& resources, size_t tail, uint8_t kindHigh = 0x15) {
  // Bytes 2-7 give id 9, bytes 8-11 owner 3, byte 12 flags 5 and byte 13 the resource count. Owner
  // and flags are non-zero so that an object taking them over would show.
  ByteVector r = {kindHigh, 0x00, 0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0x05, static_cast<uint8_t>(resources.size())};
  for (int64_t id : resources) {
    // Ids are written high byte first, 8 bytes each, so id 11 ends in 0x0B after seven zero bytes.
    for (int shift = 56; shift >= 0; shift -= 8) r.push_back(static_cast<uint8_t>(id >> shift));
  }
  // Tail bytes count up from 0xA0, so a lost or swapped byte shows in a comparison.
  for (size_t i = 0; i < tail; ++i) r.push_back(static_cast<uint8_t>(0xA0 + i));
  return r;
}

Ptr<QuilloraUnknownObject> read(const ByteVector& r, QuilloraObject::IResourcePool* pool) {
  return QuilloraUnknownObject::read(r.data(), static_cast<int32_t>(r.size()), pool);
}

// A resource that holds only the bytes of its record, as a store keeps them.
class RecordResource : public QuilloraResource {
 public:
  // The base class is initialised before record_, so the id is read while the argument still holds
  // its bytes; only then is it moved.
  explicit RecordResource(Bytes record) : QuilloraResource(readId(record), -2), record_(std::move(record)) {}
  Bytes toBin() const override { return record_; }

 private:
  // Bytes 2-7, high byte first: the same place an object record keeps its id.
  static int64_t readId(const Bytes& r) {
    int64_t id = 0;
    for (int i = 2; i < 8; ++i) id = id << 8 | r.data()[i];
    return id;
  }
  Bytes record_;
};

TEST(QuilloraUnknownObjectTest, KeepsTheRecordByteForByte) {
  const ByteVector bytes = record({}, 6);
  // 14 prefix bytes, no resource ids and 6 tail bytes.
  ASSERT_EQ(bytes.size(), 20u);
  Ptr<QuilloraUnknownObject> o = read(bytes, nullptr);
  EXPECT_EQ(o->id(), 9);
  EXPECT_EQ(o->owner(), 0) << "the owner at writing is not taken";
  EXPECT_EQ(o->flags(), 0) << "the flags stay in the record";
  EXPECT_EQ(o->head(), 0x1500);
  EXPECT_EQ(o->resourceCount(), 0);
  EXPECT_EQ(bytesOf(o->toBin()), bytes);
  EXPECT_FALSE(o->clone());
  EXPECT_EQ(o->selectInPolygon(nullptr, nullptr, 0, 2), 0);
  EXPECT_EQ(o->selectAt(0, 0, 100, 2), 0);
  EXPECT_EQ(o->owner(), 0);
  QuilloraPoint out;
  EXPECT_EQ(o->checkKeyPoint(nullptr, nullptr, out), nullptr);
  RectF bounds;
  o->getBounds(-1, bounds);
  EXPECT_TRUE(bounds.isEmpty()) << "never drawn";
}

TEST(QuilloraUnknownObjectTest, RefusesARecordShorterThanItsPrefixOrItsResources) {
  struct Case {
    const char* what;
    ByteVector bytes;
  };
  // The count is raised to 2 after building: two ids need 16 bytes behind the prefix, but only 10
  // are there.
  ByteVector twoIdsTenBytes = record({}, 10);
  twoIdsTenBytes[13] = 2;
  // These are the shortest acceptable records, 14 and 22 bytes; the cases below cut one byte off
  // each to test the exact limit.
  const ByteVector prefix = record({}, 0), oneId = record({7}, 0);
  const Case kCases[] = {
      {"empty", {}},
      {"13 bytes", ByteVector(prefix.begin(), prefix.end() - 1)},
      {"two resource ids, 10 bytes after the count", twoIdsTenBytes},
      {"one resource id cut short", ByteVector(oneId.begin(), oneId.end() - 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MapPool pool;
    try {
      read(c.bytes, &pool);
      ADD_FAILURE() << "read";
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.text(), "unknown obj - broken");
    }
    EXPECT_TRUE(pool.asked().empty()) << "nothing is resolved from a broken record";
    // Created after the throwing read, so the single line expected below belongs to fromBytes.
    bitmap::testsupport::TraceRecorder trace;
    EXPECT_FALSE(QuilloraUnknownObject::fromBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), &pool));
    EXPECT_EQ(trace.take(), std::vector<std::string>{"E QX: object record of " + std::to_string(c.bytes.size()) +
                                                      " bytes refused: unknown obj - broken"});
  }
}

TEST(QuilloraUnknownObjectTest, AnEraserPassOverItsPageLeavesItsBytes) {
  const ByteVector bytes = record({}, 6);
  Ptr<QuilloraPage> page = new QuilloraPage(1, 40, 30);
  page->insert(0, read(bytes, nullptr));
  CArray<QuilloraWidthPoint> path;
  // A stroke 1000 wide across a 40 x 30 page would cover anything an eraser could locate by
  // position.
  for (float x : {-100.0f, 0.0f, 100.0f}) path.Add(QuilloraWidthPoint{0, x, 0.0f, 1000.0f});
  path[2].flag = 1;
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(40, 30);
  // As the eraser does: drop what gives null, replace what gives a copy.
  for (int i = page->count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> result = page->get(i)->erase(path, Matrix23(), work.get());
    if (!result) {
      // Walking from the last index down means a removal does not shift the objects still to be
      // visited.
      page->removeObject(i);
    } else if (result != page->get(i)) {
      page->setObject(i, result);
    }
  }
  ASSERT_EQ(page->count(), 1) << "an eraser cannot see what it would delete";
  EXPECT_EQ(bytesOf(page->get(0)->toBin()), bytes);
}

TEST(QuilloraUnknownObjectTest, HoldsTheResourcesThePoolGivesForItsIds) {
  MapPool pool;
  pool.add(new QuilloraResource(11));  // still pending
  pool.add(CreateQuilloraNullResource(12));
  Ptr<QuilloraUnknownObject> o = read(record({11, 12, 13}, 2), &pool);
  // Every id is asked for once and in record order, including 13, which gets no answer.
  EXPECT_EQ(pool.asked(), (std::vector<int64_t>{11, 12, 13}));
  ASSERT_EQ(o->resourceCount(), 2) << "the pool has nothing for 13";

  struct Case {
    const char* what;
    int64_t id;
    int index;
    int64_t expected;  // 0: none
  };
  // The slots are 11 (pending) and 12, since 13 left none. Index 1 therefore finds 12 and index 2
  // is past the end, although the record names three ids.
  const Case kCases[] = {
      {"by index", -1, 1, 12},       {"index past the end", -1, 2, 0}, {"negative index", -1, -1, 0},
      {"by id", 12, 0, 12},          {"unknown id", 13, 0, 0},         {"first pending", 0, 0, 11},
      {"second pending", 0, 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<QuilloraResource> r = o->getResource(c.id, c.index);
    // A missing resource counts as id 0, which matches the "none" of the table.
    EXPECT_EQ(r ? r->id() : 0, c.expected);
  }

  // An arriving resource replaces the pending placeholder of its id only.
  Ptr<QuilloraResource> other = CreateQuilloraNullResource(12);
  // A different object with the same id 12, so the comparison by pointer below tells whether the
  // slot was overwritten.
  o->setResource(other);
  EXPECT_NE(o->getResource(12, 0), other) << "12 was not pending";
  Ptr<QuilloraResource> arrived = CreateQuilloraNullResource(11);
  o->setResource(arrived);
  EXPECT_EQ(o->getResource(11, 0), arrived);
  EXPECT_FALSE(o->getResource(0, 0)) << "nothing pending any more";
  EXPECT_EQ(bytesOf(o->toBin()), record({11, 12, 13}, 2)) << "the record is kept as it came";
}

// Supplies the PNG codec for tests that draw pictures. use_ holds a pointer to codec_ and is
// declared after it, so it is destroyed first; keep that order.
class QuilloraUnknownObjectDrawTest : public ::testing::Test {
 protected:
  ZlibPngCodec codec_;
  ScopedPngCodec use_{&codec_};
};

TEST_F(QuilloraUnknownObjectDrawTest, DrawsABitmapRecordWithItsOwnResource) {
  // A red 4 x 3 picture at scale 5 around (10, 7.5): the page box 0..20 x 0..15.
  Ptr<QuilloraResourceBitmap> picture = testsupport::picture(4, 3, [](int, int) { return 0xFFFF0000u; }, 0x2A);
  Ptr<QuilloraBitmapObject> placed = QuilloraBitmapObject::create(picture, 0, 5, 0, 10, 7.5f);
  placed->setId(9);
  const ByteVector bytes = bytesOf(placed->toBin());

  struct Case {
    const char* what;
    Ptr<QuilloraResource> resource;
  };
  const Case kCases[] = {
      {"a loaded picture", picture},
      {"the bytes of its record", new RecordResource(picture->toBin())},
  };
  // Both forms of the resource must draw alike: the picture itself, and an object that offers only
  // the record bytes from which a picture has to be read.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MapPool pool;
    pool.add(c.resource);
    Ptr<QuilloraUnknownObject> o = read(bytes, &pool);
    Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(24, 18);
    target->Clear();
    IRect area{0, 0, 24, 18};
    EXPECT_EQ(o->Draw(target.get(), -1, Matrix23(), area, nullptr), 1);
    // Pixel (10, 7) lies inside the 20 x 15 box and takes the red; (23, 17) lies outside it and
    // keeps the cleared value 0.
    EXPECT_EQ(target->row(7)[10], 0xFFFF0000u);
    EXPECT_EQ(target->row(17)[23], 0u);
    RectF bounds;
    o->getBounds(5, bounds);
    EXPECT_EQ(bounds, RectF(0, 0, 20, 15)) << "the bounds of the last drawing, whatever the owner";
    EXPECT_EQ(bytesOf(o->toBin()), bytes);
  }
}

TEST_F(QuilloraUnknownObjectDrawTest, ARecordNoReaderTakesDrawsNothingAndThePageGoesOn) {
  Ptr<QuilloraUnknownObject> o = read(record({}, 6, 0x15), nullptr);
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(8, 8);
  target->Clear();
  IRect area{0, 0, 8, 8};
  // The result is 1 and not 0, because 0 would mean that the object still waits for its picture.
  EXPECT_EQ(o->Draw(target.get(), -1, Matrix23(), area, nullptr), 1);
  EXPECT_TRUE(area.isEmpty());
  RectF bounds;
  o->getBounds(-1, bounds);
  EXPECT_TRUE(bounds.isEmpty());

  // Objects above it on its page are drawn.
  Ptr<QuilloraResourceBitmap> picture = testsupport::picture(2, 2, [](int, int) { return 0xFF00FF00u; }, 0x2B);
  Ptr<QuilloraPage> page = new QuilloraPage(1, 40, 30);
  page->insert(0, o);
  page->insert(1, QuilloraBitmapObject::create(picture, 0, 1, 0, 4, 4));
  IRect pageArea{0, 0, 8, 8};
  EXPECT_EQ(page->Draw(target.get(), 0, QuilloraPage::kDrawAll, 0, Matrix23(), pageArea, nullptr), 2);
  // A 2 x 2 picture at scale 1 around (4, 4) covers 3 to 5 both ways, so this pixel is green only
  // if the page went on past object 0.
  EXPECT_EQ(target->row(4)[4], 0xFF00FF00u);
}

TEST_F(QuilloraUnknownObjectDrawTest, ADuplicateHoldsTheSameRecordAndResources) {
  MapPool pool;
  pool.add(CreateQuilloraNullResource(4));
  Ptr<QuilloraUnknownObject> o = read(record({4}, 3), &pool);
  Ptr<QuilloraUnknownObject> copy = o->duplicate();
  ASSERT_NE(copy, o);
  EXPECT_EQ(copy->id(), 9);
  EXPECT_EQ(bytesOf(copy->toBin()), bytesOf(o->toBin()));
  // Compared by pointer: the duplicate shares the resource and does not make its own.
  EXPECT_EQ(copy->getResource(4, 0), o->getResource(4, 0));
}

}  // namespace
}  // namespace document
}  // namespace quillora
