/*
 * Checks a picture placed on a page through its whole life: being built, written to and read from
 * its record, given its picture late, selected, transformed and erased. Nearly all expected
 * numbers follow from one fixture, a 100 x 50 picture at scale 2 whose page box is 200..400 x
 * 150..250. Record tests write with toBin, patch or cut the bytes and read them back against a
 * pool that resolves resource ids. Selecting, transforming and adding erase points change the
 * object in place, so table tests work on clones or depend on the order of their steps. Erasing
 * instead gives back the same object, a changed copy or null.
 */
#include "platform/document/QuilloraBitmapObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RecordError.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/RecordTexts.h"
#include "platform/document/DocumentTestSupport.h"

namespace quillora {
namespace document {
namespace {

using ByteVector = std::vector<uint8_t>;
using testsupport::MapPool;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }
Bytes bytesFrom(const ByteVector& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

// Takes the head from the first two bytes, high byte first, as a dispatcher would pass it. Records
// shorter than that get head 0, so the cut-short cases can go through here without reading past
// the vector.
Ptr<QuilloraObject> read(const ByteVector& record, QuilloraObject::IResourcePool* pool) {
  const uint16_t head = record.size() >= 2 ? static_cast<uint16_t>(record[0] << 8 | record[1]) : 0;
  return QuilloraBitmapObject::fromBytes(head, bytesFrom(record), pool);
}

class QuilloraBitmapObjectTest : public ::testing::Test {
 protected:
  // The members with initialisers are built before this body runs, so the codec is already in use
  // when the picture is made.
  QuilloraBitmapObjectTest() {
    // 100 x 50 at scale 2 around (300, 200): the page box 200..400 x 150..250.
    picture_ = testsupport::picture(100, 50, [](int, int) { return 0xFF808080u; }, 0x2A);
    // The corner follows from the centre: 300 - 2 * 100 / 2 = 200 and 200 - 2 * 50 / 2 = 150.
    object_ = QuilloraBitmapObject::create(picture_, 0x02, 2.0f, 0.0f, 300.0f, 200.0f);
  }

  ZlibPngCodec codec_;
  // Keep the codec declared first. Destruction runs in reverse order, so the object and the
  // picture go before this registration ends, and the codec goes last.
  ScopedPngCodec use_{&codec_};
  Ptr<QuilloraResourceBitmap> picture_;
  Ptr<QuilloraBitmapObject> object_;
};

TEST_F(QuilloraBitmapObjectTest, PlacementCentresThePicture) {
  ASSERT_TRUE(object_);
  // The second entry is minus b, which is why b = 0 is written as -0.0f.
  EXPECT_EQ(object_->placement(), Matrix23(2.0f, -0.0f, 0.0f, 2.0f, 200.0f, 150.0f));
  EXPECT_EQ(object_->bounds(), RectF(200, 150, 400, 250));
  EXPECT_EQ(object_->id(), 0);
  EXPECT_EQ(object_->owner(), 0);
  EXPECT_EQ(object_->flags(), 0x02);

  // Rotated a quarter turn (a = 0, b = 1): the box of the turned corners.
  Ptr<QuilloraBitmapObject> turned = QuilloraBitmapObject::create(picture_, 0, 0.0f, 1.0f, 0.0f, 0.0f);
  // With a = 0 and b = 1, picture (u, v) lands on page (v, -u), so the 100 x 50 picture covers
  // 0..50 across and -100..0 down.
  EXPECT_EQ(turned->bounds(), RectF(0, -100, 50, 0));
}

TEST_F(QuilloraBitmapObjectTest, APictureStillPendingMakesNoObject) {
  // A resource of the base class is a placeholder: it has an id but no picture.
  Ptr<QuilloraResource> pending = new QuilloraResource(0x2A);
  // The factory answers a pending or null picture with null, while the constructor called directly
  // throws a RecordError. Code that skips the factory has to catch it.
  EXPECT_FALSE(QuilloraBitmapObject::create(pending, 0, 1, 0, 0, 0));
  EXPECT_FALSE(QuilloraBitmapObject::create(nullptr, 0, 1, 0, 0, 0));
  try {
    Ptr<QuilloraBitmapObject> o = new QuilloraBitmapObject(pending, 0, 1, 0, 0, 0);
    FAIL() << "the constructor accepted a pending picture";
  } catch (const RecordError& e) {
    EXPECT_STREQ(e.text(), "QuilloraResource.QuilloraResourceBitmap is Dummy");
  }
  // A null resource is present: it makes an object that draws nothing.
  EXPECT_TRUE(QuilloraBitmapObject::create(CreateQuilloraNullResource(3), 0, 1, 0, 0, 0));
}

TEST_F(QuilloraBitmapObjectTest, RecordHasItsExactBytes) {
  object_->setId(5);
  ASSERT_EQ(object_->selectInPolygon(nullptr, nullptr, 0, 3), 1);
  // Numbers are stored high byte first and floats as their IEEE bits, so 200 is 0x43480000. The
  // bounds go left, right, top, bottom, not corner by corner. The parts add up to 58 bytes, with
  // the erase-path count in the last four.
  const ByteVector expected = {
      0x10, 0x10, 0, 0, 0, 0, 0, 5,                           // head, id
      0, 0, 0, 3,                                             // owner when written
      0x02, 0x01,                                             // flags, one resource
      0, 0, 0, 0, 0, 0, 0, 0x2A,                              // resource id
      0x40, 0, 0, 0, 0, 0, 0, 0,                              // a = 2, b = 0
      0x43, 0x48, 0, 0, 0x43, 0x16, 0, 0,                     // tx = 200, ty = 150
      0x43, 0x48, 0, 0, 0x43, 0xC8, 0, 0,                     // left 200, right 400
      0x43, 0x16, 0, 0, 0x43, 0x7A, 0, 0,                     // top 150, bottom 250
      0, 0, 0, 0};                                            // no erase path
  EXPECT_EQ(bytesOf(object_->toBin()), expected);

  // Each point takes 12 bytes for x, y and width, and its flag takes one bit in a separate block.
  // Nine points need 9 * 12 = 108 bytes plus 2 flag bytes, since 9 bits do not fit in one; eight
  // would not show the rounding up.
  for (int i = 0; i < 9; ++i) object_->addErasePoint(QuilloraWidthPoint{i == 8, float(i), 1.0f, 2.0f});
  EXPECT_EQ(object_->toBin().size(), 58 + 108 + 2);
}

TEST_F(QuilloraBitmapObjectTest, RecordReadsBackUnselectedWithItsPicture) {
  object_->setId(0x123456789ABC);
  object_->addErasePoint(QuilloraWidthPoint{0, 250, 200, 8});
  object_->addErasePoint(QuilloraWidthPoint{1, 260, 210, 8});
  // Selected before writing, so the record carries owner 3 and the reader has something to ignore.
  ASSERT_EQ(object_->selectInPolygon(nullptr, nullptr, 0, 3), 1);
  const Bytes record = object_->toBin();

  MapPool pool;
  pool.add(picture_);
  Ptr<QuilloraObject> back = read(bytesOf(record), &pool);
  ASSERT_TRUE(back);
  // The pool is asked once, for the one id in the record.
  EXPECT_EQ(pool.asked(), std::vector<int64_t>{0x2A});
  EXPECT_EQ(back->id(), 0x123456789ABC);
  EXPECT_EQ(back->owner(), 0) << "objects are read unselected";
  EXPECT_EQ(back->flags(), 0x02);
  EXPECT_EQ(back->getResource(-1, 0).get(), picture_.get());
  auto* bitmapObject = static_cast<QuilloraBitmapObject*>(back.get());
  EXPECT_EQ(bitmapObject->placement(), object_->placement());
  EXPECT_EQ(bitmapObject->bounds(), object_->bounds());
  ASSERT_EQ(back->erasePath().GetSize(), 2);
  EXPECT_EQ(back->erasePath()[1].flag, 1);
  EXPECT_EQ(back->erasePath()[1].y, 210.0f);

  ByteVector again = bytesOf(back->toBin());
  // The owner is in bytes 8 to 11, high byte first, so putting 3 into byte 11 restores what the
  // reader dropped. All other bytes must then match.
  again[11] = 3;  // only the owner differs
  EXPECT_EQ(again, bytesOf(record));
}

TEST_F(QuilloraBitmapObjectTest, ReaderRefusesWhatItCannotReadWhole) {
  object_->setId(9);
  object_->addErasePoint(QuilloraWidthPoint{1, 250, 200, 8});
  const ByteVector good = bytesOf(object_->toBin());  // 58 + 13 bytes
  MapPool pool;
  pool.add(picture_);

  // Gives a patched copy, so one case's damage does not reach the next. Offsets used below: 1 is
  // the low byte of the head, 13 the resource count and 54 the start of the erase-path count.
  auto withBytes = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVector r = good;
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
    return r;
  };
  struct Case {
    const char* what;
    ByteVector record;
    bool ok;
  };
  // The record has 71 bytes. Five resource ids of 8 bytes from offset 14 would end at 54, still
  // inside, but eight would end at 78 and are refused. Two erase points would need 24 + 1 bytes
  // where 13 are left. The huge count also has to be refused although 12 times its value does not
  // fit in 32 bits.
  std::vector<Case> cases = {
      {"the record", good, true},
      {"trailing bytes are left alone", [&] { ByteVector r = good; r.push_back(0xEE); return r; }(), true},
      {"a resource count other than 1 is not read", withBytes(13, {5}), true},
      {"no resource count: the id is still read", withBytes(13, {0}), true},
      {"a resource list past the end", withBytes(13, {8}), false},
      {"version 1", withBytes(1, {0x11}), false},
      {"the erase-path count negative", withBytes(54, {0xFF, 0xFF, 0xFF, 0xFF}), false},
      {"the erase-path count past the end", withBytes(54, {0, 0, 0, 2}), false},
      {"the erase-path count huge", withBytes(54, {0x7F, 0xFF, 0xFF, 0xFF}), false},
  };
  // Cuts the record at each length from 0 to 70. No prefix may be accepted, because each field is
  // needed.
  for (size_t length = 0; length < good.size(); ++length) {
    cases.push_back({"cut short", ByteVector(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)), false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.record.size()) + " bytes");
    EXPECT_EQ(static_cast<bool>(read(c.record, &pool)), c.ok);
  }

  // The kind is the dispatcher's head and the record's own.
  EXPECT_FALSE(QuilloraBitmapObject::fromBytes(0x2010, bytesFrom(good), &pool));
  // Here the dispatcher's head is right and the record's own kind is wrong; both have to match.
  EXPECT_FALSE(QuilloraBitmapObject::fromBytes(0x1010, bytesFrom(withBytes(0, {0x20, 0x10})), &pool));
  EXPECT_TRUE(QuilloraBitmapObject::fromBytes(0x1013, bytesFrom(good), &pool))
      << "the dispatcher's version nibble is not the record's";
}

TEST_F(QuilloraBitmapObjectTest, IdsAreFortyEightBitsWithoutAPageFlag) {
  struct Case {
    int64_t id;
    uint8_t field[6];
    int64_t readBack;
  };
  // The last id loses its upper 16 bits on writing and comes back as 9, so two ids that differ
  // just up there become equal in a file.
  const Case kCases[] = {
      {1, {0, 0, 0, 0, 0, 1}, 1},
      {0x800000000005, {0x80, 0, 0, 0, 0, 5}, 0x800000000005},  // bit 47 is part of the id
      {0xFFFFFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFFFFF},
      {0x7ABC000000000009, {0, 0, 0, 0, 0, 9}, 9},  // only the lower 48 bits are written
  };
  // The pool stays empty: the ids under test do not depend on the picture being found.
  MapPool pool;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    object_->setId(c.id);
    const ByteVector record = bytesOf(object_->toBin());
    // The id takes bytes 2 to 7, straight after the two-byte head.
    EXPECT_EQ(ByteVector(record.begin() + 2, record.begin() + 8), ByteVector(c.field, c.field + 6));
    Ptr<QuilloraObject> back = read(record, &pool);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id(), c.readBack);
  }
}

TEST_F(QuilloraBitmapObjectTest, PictureArrivesAfterTheObject) {
  const ByteVector record = bytesOf(object_->toBin());
  Ptr<QuilloraResource> placeholder = new QuilloraResource(0x2A);
  MapPool pool;
  pool.add(placeholder);
  Ptr<QuilloraObject> o = read(record, &pool);
  ASSERT_TRUE(o);

  // Before: only the pending query finds it.
  EXPECT_EQ(o->getResource(0, 0).get(), placeholder.get());
  // The first argument chooses what to look for: 0 finds a picture still pending, -1 finds the
  // resource in either state, and an id finds that picture once it is loaded. The second is an
  // index, and with one resource just 0 finds something.
  EXPECT_EQ(o->getResource(-1, 0).get(), placeholder.get());
  EXPECT_FALSE(o->getResource(0x2A, 0));
  EXPECT_FALSE(o->getResource(0, 1));

  // Arriving pictures are matched by id, so one can be offered to objects that do not use it
  // without harm.
  o->setResource(testsupport::picture(2, 2, [](int, int) { return 0u; }, 0x2B));
  EXPECT_EQ(o->getResource(-1, 0).get(), placeholder.get()) << "another id is dropped";
  o->setResource(picture_);
  EXPECT_EQ(o->getResource(-1, 0).get(), picture_.get());
  EXPECT_FALSE(o->getResource(0, 0));
  EXPECT_EQ(o->getResource(0x2A, 0).get(), picture_.get());
  EXPECT_FALSE(o->getResource(0x2B, 0));
  // Same id, different picture: once loaded, the first one stays, so a repeated delivery changes
  // nothing.
  o->setResource(testsupport::picture(2, 2, [](int, int) { return 0u; }, 0x2A));
  EXPECT_EQ(o->getResource(-1, 0).get(), picture_.get()) << "a loaded picture is never replaced";
}

TEST_F(QuilloraBitmapObjectTest, AnIdThePoolCannotResolveIsKept) {
  const ByteVector record = bytesOf(object_->toBin());
  // Unlike a pool with a placeholder, this one gives nothing for the id, so the object has to
  // remember the number itself.
  MapPool empty;
  Ptr<QuilloraObject> o = read(record, &empty);
  ASSERT_TRUE(o);
  EXPECT_FALSE(o->getResource(-1, 0));
  EXPECT_EQ(bytesOf(o->toBin()), record) << "the resource id survives a rewrite";
  // The remembered id is enough to match a picture that comes later.
  o->setResource(picture_);
  EXPECT_EQ(o->getResource(-1, 0).get(), picture_.get());

  // Reading without a pool is allowed and keeps the id in the same way.
  Ptr<QuilloraObject> noPool = read(record, nullptr);
  ASSERT_TRUE(noPool);
  EXPECT_EQ(bytesOf(noPool->toBin()), record);
}

TEST_F(QuilloraBitmapObjectTest, TapHitsWithinTheRadiusInPicturePixels) {
  struct Case {
    const char* what;
    float x, y, radius;
    bool hit;
  };
  // The tap is taken into picture pixels before it is compared. Page x = 197 is (197 - 200) / 2 =
  // -1.5; a radius of 4 becomes 2 and reaches the edge, a radius of 2 becomes 1 and does not. The
  // far edge counts as inside: 400 is pixel 100, while 400.5 is 100.25 and misses.
  const Case kCases[] = {
      {"3 left of the edge, radius 4 (2 picture pixels)", 197, 200, 4, true},
      {"3 left of the edge, radius 2 (1 picture pixel)", 197, 200, 2, false},
      {"inside", 300, 200, 0, true},
      {"on the far corner", 400, 250, 0, true},
      {"just past it", 400.5f, 250, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A hit makes owner 1 the holder, so each case starts from an unselected clone.
    Ptr<QuilloraObject> o = object_->clone();
    EXPECT_EQ(o->selectAt(c.x, c.y, c.radius, 1), c.hit ? 1 : 0);
    EXPECT_EQ(o->owner(), c.hit ? 1 : 0);
  }
  // Width 10 erases a radius of 5 around (300, 200). The tap there misses, and the one 20 further
  // right finds the picture.
  object_->addErasePoint(QuilloraWidthPoint{1, 300, 200, 10});
  EXPECT_EQ(object_->selectAt(300, 200, 0, 1), 0) << "an erased spot does not count";
  EXPECT_EQ(object_->selectAt(320, 200, 0, 1), 1);
}

TEST_F(QuilloraBitmapObjectTest, SelectionBelongsToOneOwner) {
  struct Step {
    const char* what;
    std::function<int(QuilloraObject&)> call;
    int result;
    int ownerAfter;
  };
  // The steps run on one object and build on each other, so their order matters. While an owner
  // holds the object, others can neither select nor release it; owner -1 releases it for whoever
  // holds it. Each successful call gives 1 and each refused one 0, with the owner left as it was.
  const Step kSteps[] = {
      {"deselect what no one selected", [](QuilloraObject& o) { return o.deselect(1); }, 0, 0},
      {"owner 1 taps it", [](QuilloraObject& o) { return o.selectAt(300, 200, 1, 1); }, 1, 1},
      {"owner 2 cannot take it", [](QuilloraObject& o) { return o.selectAt(300, 200, 1, 2); }, 0, 1},
      {"nor lasso it", [](QuilloraObject& o) { return o.selectInPolygon(nullptr, nullptr, 0, 2); }, 0, 1},
      {"selected by 1", [](QuilloraObject& o) { return o.isSelectedBy(1); }, 1, 1},
      {"not by 2", [](QuilloraObject& o) { return o.isSelectedBy(2); }, 0, 1},
      {"selected at a spot, for 1", [](QuilloraObject& o) { return o.isSelectedAt(300, 200, 1, 1); }, 1, 1},
      {"not for 2", [](QuilloraObject& o) { return o.isSelectedAt(300, 200, 1, 2); }, 0, 1},
      {"not off the picture", [](QuilloraObject& o) { return o.isSelectedAt(0, 0, 1, 1); }, 0, 1},
      {"2 cannot release it at a spot", [](QuilloraObject& o) { return o.deselectAt(300, 200, 1, 2); }, 0, 1},
      {"2 cannot release it", [](QuilloraObject& o) { return o.deselect(2); }, 0, 1},
      {"1 misses it", [](QuilloraObject& o) { return o.deselectAt(0, 0, 1, 1); }, 0, 1},
      {"1 releases it at a spot", [](QuilloraObject& o) { return o.deselectAt(300, 200, 1, 1); }, 1, 0},
      {"pasting selects it for 2", [](QuilloraObject& o) { return o.selectInPolygon(nullptr, nullptr, 0, 2); }, 1, 2},
      {"anyone releases it", [](QuilloraObject& o) { return o.deselect(-1); }, 1, 0},
      {"nothing left to release", [](QuilloraObject& o) { return o.deselect(-1); }, 0, 0},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.call(*object_), s.result);
    EXPECT_EQ(object_->owner(), s.ownerAfter);
  }
}

TEST_F(QuilloraBitmapObjectTest, LassoNeedsACornerOnThePictureOrThePictureOriginInside) {
  struct Case {
    const char* what;
    std::vector<float> xs, ys;
    bool selected;
  };
  // The first polygon has its corners off the picture but encloses the picture's origin at (200,
  // 150). The second does not enclose it, but has its corner (300, 200) on the picture. The third
  // does neither.
  const Case kCases[] = {
      {"around the whole picture", {100, 500, 500, 100}, {100, 100, 300, 300}, true},
      {"a corner on the picture", {300, 600, 700}, {200, 600, 200}, true},
      {"far away", {0, 10, 0}, {0, 0, 10}, false},
      {"two corners are no polygon", {100, 500}, {100, 300}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<QuilloraObject> o = object_->clone();
    EXPECT_EQ(o->selectInPolygon(c.xs.data(), c.ys.data(), static_cast<int>(c.xs.size()), 4), c.selected ? 1 : 0);
    EXPECT_EQ(o->owner(), c.selected ? 4 : 0);
  }
  // Corners on erased spots are left out: two of four leave no polygon.
  object_->addErasePoint(QuilloraWidthPoint{1, 100, 100, 4});
  // Both upper corners of the polygon below now lie on erased spots. The same polygon selected the
  // picture in the first case, so the refusal comes from these two points alone.
  object_->addErasePoint(QuilloraWidthPoint{1, 500, 100, 4});
  const float xs[] = {100, 500, 500, 100}, ys[] = {100, 100, 300, 300};
  EXPECT_EQ(object_->selectInPolygon(xs, ys, 4, 4), 0);
}

TEST_F(QuilloraBitmapObjectTest, TransformKeepsASimilarityAndMovesTheErasePath) {
  object_->addErasePoint(QuilloraWidthPoint{1, 250, 200, 4});
  // Applied to the placement this gives x = 2u + v + 275 and y = 2v + 150. A placement can hold
  // just a scale and a turn, so a = 2 and c = 1 are kept and the other two entries are derived
  // from them.
  const Matrix23 shear(1, 0, 0.5f, 1, 0, 0);  // x' = x + y / 2
  EXPECT_FALSE(object_->transform(1, &shear)) << "not selected: nothing happens";
  EXPECT_EQ(object_->bounds(), RectF(200, 150, 400, 250));

  ASSERT_EQ(object_->selectInPolygon(nullptr, nullptr, 0, 1), 1);
  EXPECT_FALSE(object_->transform(2, &shear));
  EXPECT_FALSE(object_->transform(1, nullptr));
  // A null result does not mean that nothing happened: the refused calls above give it too. The
  // placement, bounds and erase path show the difference.
  EXPECT_FALSE(object_->transform(1, &shear)) << "changed in place, no new object";
  // The product's a and c: scale 2 turned, no shear.
  EXPECT_EQ(object_->placement(), Matrix23(2, -1, 1, 2, 275, 150));
  // The bounds are those of the sheared corners.
  EXPECT_EQ(object_->bounds(), RectF(275, 150, 525, 250));
  // The point (250, 200) moves to (250 + 200 / 2, 200) = (350, 200).
  const QuilloraWidthPoint p = object_->erasePath()[0];
  EXPECT_EQ(p.x, 350.0f);
  EXPECT_EQ(p.y, 200.0f);
  EXPECT_EQ(p.width, 4.0f) << "a shear keeps the area: scale 1";
  EXPECT_EQ(p.flag, 1);

  // The area grows by 4, so lengths grow by its root, 2, and the erase width goes from 4 to 8.
  const Matrix23 twice(2, 0, 0, 2, 0, 0);
  object_->transform(1, &twice);
  EXPECT_EQ(object_->erasePath()[0].width, 8.0f);
}

TEST_F(QuilloraBitmapObjectTest, KeyPointIsTheTopLeftCorner) {
  // Starts with flag 5 to show that the call sets the flag instead of leaving the caller's.
  QuilloraPoint out{5, 0, 0};
  const Matrix23 shift(1, 0, 0, 1, 10, 20);
  // Without a point to match, the corner (200, 150) goes through the mapping to (210, 170), and
  // the result is the address of the caller's own out.
  ASSERT_EQ(object_->checkKeyPoint(nullptr, &shift, out), &out);
  EXPECT_EQ(out.flag, 0);
  EXPECT_EQ(out.x, 210.0f);
  EXPECT_EQ(out.y, 170.0f);

  // With a point given, the call tests whether it is the corner. An exact match copies its flag,
  // 3, while half a unit off gives null. A null mapping leaves page coordinates as they are.
  const QuilloraPoint mine{3, 200, 150}, near{0, 200.5f, 150};
  ASSERT_EQ(object_->checkKeyPoint(&mine, nullptr, out), &out);
  EXPECT_EQ(out.flag, 3);
  EXPECT_EQ(object_->checkKeyPoint(&near, nullptr, out), nullptr);
}

TEST_F(QuilloraBitmapObjectTest, BoundsCountForTheirOwnerOnly) {
  RectF box;
  // The object is unselected, so its owner is 0 and owner 1 gets nothing: the box stays empty.
  object_->getBounds(1, box);
  EXPECT_TRUE(box.isEmpty());
  object_->getBounds(0, box);
  EXPECT_EQ(box, RectF(200, 150, 400, 250));
  object_->selectInPolygon(nullptr, nullptr, 0, 1);
  // A fresh box, so the result cannot be left over from the call before. Owner -1 takes the object
  // whoever holds it.
  RectF any;
  object_->getBounds(-1, any);
  EXPECT_EQ(any, box);
}

TEST_F(QuilloraBitmapObjectTest, EraserPathsThatMissLeaveTheObjectItself) {
  CArray<QuilloraWidthPoint> path;
  // Getting the same pointer back is how a caller learns that nothing was erased and no object has
  // to be replaced.
  EXPECT_EQ(object_->erase(path, Matrix23(), nullptr).get(), object_.get()) << "an empty path";
  path.Add(QuilloraWidthPoint{0, 100, 100, 10});
  path.Add(QuilloraWidthPoint{1, 190, 140, 10});  // reaches 196 and 146 with the pixel
  EXPECT_EQ(object_->erase(path, Matrix23(), nullptr).get(), object_.get());
}

TEST_F(QuilloraBitmapObjectTest, EraserRunEndsWhereThePathLeavesThePicture) {
  object_->setId(8);
  CArray<QuilloraWidthPoint> path;
  path.Add(QuilloraWidthPoint{0, 300, 200, 4});  // on the picture
  path.Add(QuilloraWidthPoint{0, 600, 200, 4});  // off it, but the band from the last hit crosses it
  path.Add(QuilloraWidthPoint{0, 700, 200, 4});  // band from 600 on: off
  // Without a work bitmap the points are not tested against what is already erased; just the cut
  // where the path leaves the picture is made.
  Ptr<QuilloraObject> erased = object_->erase(path, Matrix23(), nullptr);
  ASSERT_TRUE(erased);
  ASSERT_NE(erased.get(), object_.get());
  // The copy has no id yet, so the caller has to give it one before it can take the old object's
  // place.
  EXPECT_EQ(erased->id(), 0);
  ASSERT_EQ(erased->erasePath().GetSize(), 2);
  EXPECT_EQ(erased->erasePath()[0].flag, 0);
  EXPECT_EQ(erased->erasePath()[1].x, 600.0f);
  // The point at 600 was in the middle of the caller's run. In the copy it becomes the last one,
  // so its flag is set to end the run there.
  EXPECT_EQ(erased->erasePath()[1].flag, 1);
  EXPECT_EQ(object_->erasePath().GetSize(), 0) << "the object itself is left unchanged";
  EXPECT_EQ(path[1].flag, 0) << "and so is the caller's path";
}

CArray<QuilloraWidthPoint> pathOf(std::initializer_list<QuilloraWidthPoint> points) {
  CArray<QuilloraWidthPoint> path;
  for (const QuilloraWidthPoint& p : points) path.Add(p);
  return path;
}

// The view is the page (identity mapping), 500 x 300 pixels; the picture covers view
// pixels 200 .. 398 x 150 .. 248 with its corner pixels' centres.
TEST_F(QuilloraBitmapObjectTest, ErasingKeepsOnlyThePointsThatEraseSomething) {
  // One work bitmap serves all the cases, so what an earlier case left in it must not influence a
  // later one.
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(500, 300);
  struct Case {
    const char* what;
    CArray<QuilloraWidthPoint> path;
    std::vector<QuilloraWidthPoint> kept;
  };
  // Going back over 250..260 erases nothing new, so that run ends at 260, which gets flag 1, and
  // the last point goes. A point off the picture is kept when the band to its neighbour crosses
  // the picture, as with 190 to 410. The last case reaches 401 - 0.5 - 1 = 399.5, inside the
  // bounds at 400 but past the last pixel centre at 398, so a copy is made with no points in it.
  const Case kCases[] = {
      {"a band across the middle keeps both ends",
       pathOf({{0, 300, 146, 10}, {1, 300, 254, 10}}),
       {{0, 300, 146, 10}, {1, 300, 254, 10}}},
      {"the first of two points at one spot is dropped",
       pathOf({{0, 300, 200, 10}, {0, 300, 200, 10}, {1, 320, 200, 10}}),
       {{0, 300, 200, 10}, {1, 320, 200, 10}}},
      {"a segment over erased ground ends the run; a run of nothing new goes",
       pathOf({{0, 250, 200, 4}, {0, 260, 200, 4}, {1, 250, 200, 4}}),
       {{0, 250, 200, 4}, {1, 260, 200, 4}}},
      {"a run that leaves the picture keeps the point it ends on",
       pathOf({{0, 230, 180, 4}, {1, 195, 145, 4}}),
       {{0, 230, 180, 4}, {1, 195, 145, 4}}},
      {"a run entering the picture keeps the point it starts on",
       pathOf({{0, 195, 145, 4}, {1, 230, 180, 4}}),
       {{0, 195, 145, 4}, {1, 230, 180, 4}}},
      {"a fast swipe whose two points both miss the picture crosses it",
       pathOf({{0, 190, 200, 4}, {1, 410, 200, 4}}),
       {{0, 190, 200, 4}, {1, 410, 200, 4}}},
      {"a point after a finished run is tested alone",
       pathOf({{1, 195, 145, 4}, {1, 230, 180, 4}}),
       {{1, 230, 180, 4}}},
      {"a run just past the picture's edge, within the bounds' reach, goes whole",
       pathOf({{0, 401, 200, 1}, {1, 401, 210, 1}}),
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<QuilloraObject> erased = object_->erase(c.path, Matrix23(), work.get());
    ASSERT_TRUE(erased);
    // Even a path pruned to nothing gives a new object once it has touched the bounds, so a
    // changed pointer does not prove that pixels were erased.
    ASSERT_NE(erased.get(), object_.get());
    EXPECT_EQ(erased->id(), 0);
    ASSERT_EQ(erased->erasePath().GetSize(), static_cast<int>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) {
      const QuilloraWidthPoint& p = erased->erasePath()[static_cast<int>(i)];
      EXPECT_EQ(p.flag, c.kept[i].flag) << i;
      EXPECT_EQ(p.x, c.kept[i].x) << i;
      EXPECT_EQ(p.y, c.kept[i].y) << i;
    }
  }
  // The object itself gained no points, so each case above started from a whole picture.
  EXPECT_EQ(object_->erasePath().GetSize(), 0);
}

TEST_F(QuilloraBitmapObjectTest, ErasingTheWholePictureLeavesNothing) {
  // Wiping out is judged in the view, so the picture has to lie completely inside it. In the last
  // check the mapping moves the right edge from 400 to 550, past the view's 500, and the object is
  // kept although the path covers it.
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(500, 300);
  // Width 140 reaches 70 to each side of y = 200, so 130..270 covers the picture's 150..250. The
  // result is null because nothing would be left to show.
  EXPECT_FALSE(object_->erase(pathOf({{0, 180, 200, 140}, {1, 420, 200, 140}}), Matrix23(), work.get()));
  // In two strokes, the second over what the first left.
  Ptr<QuilloraObject> half = object_->erase(pathOf({{0, 180, 200, 140}, {1, 300, 200, 140}}), Matrix23(), work.get());
  // The first stroke ends at 300 + 70 = 370 and leaves a strip on the right. The second one starts
  // at 300 and has to count the first stroke's erasing to find the picture gone.
  ASSERT_TRUE(half);
  EXPECT_FALSE(half->erase(pathOf({{0, 300, 200, 140}, {1, 420, 200, 140}}), Matrix23(), work.get()));
  // Through a view at half scale the same page path still covers it.
  Ptr<bitmap::wBitmap8> small = bitmap::wBitmap8::create(250, 150);
  // In this view the picture ends at 400 / 2 = 200 of 250 pixels, so it is still seen whole.
  EXPECT_FALSE(object_->erase(pathOf({{0, 180, 200, 140}, {1, 420, 200, 140}}), Matrix23(0.5f, 0, 0, 0.5f, 0, 0),
                              small.get()));
  // A picture reaching past the view is never taken for wiped out.
  EXPECT_TRUE(object_->erase(pathOf({{0, 180, 200, 140}, {1, 420, 200, 140}}), Matrix23(1, 0, 0, 1, 150, 0),
                             work.get()));
}

TEST_F(QuilloraBitmapObjectTest, ACornerOfTheBoundsOutsideATurnedPictureErasesNothing) {
  // Turned an eighth: the bounds' top-left corner lies off the picture.
  Ptr<QuilloraBitmapObject> turned =
      QuilloraBitmapObject::create(picture_, 0, 0.70710677f, 0.70710677f, 300.0f, 200.0f);
  const RectF box = turned->bounds();
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(500, 300);
  Ptr<QuilloraObject> erased =
      turned->erase(pathOf({{1, box.left + 1.5f, box.top + 1.5f, 2}}), Matrix23(), work.get());
  // The dot lies inside the bounds, which passes the quick test and makes a copy. Testing the
  // actual pixels then finds none of the picture under it, so the point is dropped.
  ASSERT_TRUE(erased);
  EXPECT_NE(erased.get(), turned.get());
  EXPECT_EQ(erased->erasePath().GetSize(), 0) << "pruned to nothing, but still a copy";
}

}  // namespace
}  // namespace document
}  // namespace quillora
