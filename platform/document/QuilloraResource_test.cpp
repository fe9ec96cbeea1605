/*
 * Checks that resource records are dispatched by kind, refused with the expected trace, and
 * written back byte for byte. Most tests build a record by hand, pass it to the factory and
 * compare state, id and traces. The fixture installs a working PNG codec, and the failure tests
 * put another one, or none, over it for a limited scope.
 */
#include "platform/document/QuilloraResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace document {
namespace {

using bitmap::testsupport::TraceRecorder;
using ByteVector = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

Ptr<QuilloraResource> create(const ByteVector& record) {
  return CreateQuilloraResource(record.data(), static_cast<int32_t>(record.size()));
}

// A record of the given head bytes and id 0x2A followed by body.
ByteVector record(uint8_t head0, uint8_t head1, const ByteVector& body = {}) {
  // The id fills the six bytes after the head, highest byte first, so 0x2A in the last one reads
  // as 42.
  ByteVector r = {head0, head1, 0, 0, 0, 0, 0, 0x2A};
  for (uint8_t b : body) r.push_back(b);
  return r;
}

// A 2 x 1 picture with partial alpha.
Ptr<bitmap::wBitmap32> twoPixels() {
  Ptr<bitmap::wBitmap32> b = bitmap::wBitmap32::create(2, 1);
  // In both pixels a colour channel exceeds the alpha (0xFF over 0x80, 0x56 over 0x40).
  // Premultiplied values could not hold that, so a conversion on the way through the PNG would
  // show up in the comparison.
  b->row(0)[0] = 0x80FF2010u;
  b->row(0)[1] = 0x40123456u;
  return b;
}

class QuilloraResourceTest : public ::testing::Test {
 protected:
  // Declared before use_, which points to it: members are destroyed in reverse order, so the codec
  // outlives its registration.
  ZlibPngCodec codec_;
  ScopedPngCodec use_{&codec_};
  TraceRecorder traces_;
};

TEST_F(QuilloraResourceTest, NullResourceRecordMakesANullResourceAndIsTraced) {
  const ByteVector bytes = {0x30, 0x00, 0, 0, 0, 0, 0, 0x2A};
  Ptr<QuilloraResource> r = create(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id(), 42);
  EXPECT_EQ(r->state(), QuilloraResource::kNull);
  EXPECT_EQ(r->width(), 0);
  EXPECT_EQ(traces_.take(), Lines{"E QX: NullResource (42) !!!"});
  EXPECT_EQ(bytesOf(r->toBin()), bytes);
}

// A pending placeholder has no record form of its own. The id has six different bytes, so a wrong
// byte order or a lost byte would be seen.
TEST_F(QuilloraResourceTest, PlaceholderWritesTheNullRecord) {
  Ptr<QuilloraResource> pending = new QuilloraResource(0x0102030405AB);
  EXPECT_EQ(pending->state(), QuilloraResource::kPending);
  EXPECT_EQ(pending->height(), 0);
  EXPECT_EQ(bytesOf(pending->toBin()), (ByteVector{0x30, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xAB}));
}

// The kind is the upper 12 bits of the head and the version the lowest 4: 0x301F is kind 0x301
// with version 15, and 0x3100 is kind 0x310, not a null resource.
TEST_F(QuilloraResourceTest, FactoryDispatchesOnTheKindAlone) {
  Bytes png;
  const uint32_t one = 0xFF00FF00u;
  ASSERT_TRUE(codec_.encode(&one, 1, 1, 1, png).ok());
  const ByteVector file = bytesOf(png);
  struct Case {
    const char* what;
    ByteVector bytes;
    int32_t state;  // 99: no resource
    Lines traces;
  };
  const Case kCases[] = {
      {"a picture", record(0x30, 0x10, file), QuilloraResource::kLoaded, {}},
      {"a picture, version nibble 15", record(0x30, 0x1F, file), QuilloraResource::kLoaded, {}},
      {"a null resource, version nibble 3", record(0x30, 0x03), QuilloraResource::kNull,
       {"E QX: NullResource (42) !!!"}},
      {"kind 0x310", record(0x31, 0x00, file), 99, {"E QX: Unkown CreateQuilloraResource data"}},
      {"kind 0x302", record(0x30, 0x20, file), 99, {"E QX: Unkown CreateQuilloraResource data"}},
      {"an object record", record(0x10, 0x10, file), 99, {"E QX: Unkown CreateQuilloraResource data"}},
      {"seven bytes", {0x30, 0x00, 0, 0, 0, 0, 0}, 99,
       {"E QX: CreateQuilloraResource: a record of 7 bytes has no head and id"}},
      {"nothing", {}, 99, {"E QX: CreateQuilloraResource: a record of 0 bytes has no head and id"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<QuilloraResource> r = create(c.bytes);
    if (c.state == 99) {
      EXPECT_FALSE(r);
    } else {
      // Stops the test here on null, since the next lines dereference the resource.
      ASSERT_TRUE(r);
      EXPECT_EQ(r->state(), c.state);
      EXPECT_EQ(r->id(), 42);
    }
    // Taken inside the loop, so each case is compared with its own traces; an empty list demands
    // that a good picture is read silently.
    EXPECT_EQ(traces_.take(), c.traces);
  }
}

TEST_F(QuilloraResourceTest, APictureWithAlphaRoundTripsThroughItsRecord) {
  Ptr<QuilloraResourceBitmap> picture = QuilloraResourceBitmap::create(*twoPixels());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->id(), 0);
  EXPECT_EQ(picture->state(), QuilloraResource::kLoaded);
  // A new picture has id 0, so one is set here as the archive would do, before the record is
  // written.
  picture->setId(0x0102030405AB);

  const Bytes bin = picture->toBin();
  // Must hold before the next line, which reads the first eight bytes.
  ASSERT_GT(bin.size(), 8);
  EXPECT_EQ(ByteVector(bin.data(), bin.data() + 8), (ByteVector{0x30, 0x10, 0x01, 0x02, 0x03, 0x04, 0x05, 0xAB}));

  Ptr<QuilloraResource> back = CreateQuilloraResource(bin);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), 0x0102030405AB);
  // The size is asserted first because pixel() requires coordinates inside the picture.
  ASSERT_EQ(back->width(), 2);
  ASSERT_EQ(back->height(), 1);
  const auto* pixels = static_cast<QuilloraResourceBitmap*>(back.get());
  EXPECT_EQ(pixels->pixel(0, 0), 0x80FF2010u);
  EXPECT_EQ(pixels->pixel(1, 0), 0x40123456u);
  // Equality holds because the file that was read is kept; encoding the pixels again would not
  // have to give the same bytes.
  EXPECT_EQ(bytesOf(back->toBin()), bytesOf(bin)) << "written back exactly as read";
  EXPECT_EQ(traces_.take(), Lines{});
}

// Six bytes that are no PNG follow a valid head and id. The resource still counts as loaded, so
// the state alone does not tell whether there is anything to draw.
TEST_F(QuilloraResourceTest, GarbageImageIsAnEmptyPictureKeptByteForByte) {
  const ByteVector bytes = record(0x30, 0x10, {'n', 'o', ' ', 'P', 'N', 'G'});
  Ptr<QuilloraResource> r = create(bytes);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state(), QuilloraResource::kLoaded);
  EXPECT_EQ(r->width(), 0);
  EXPECT_EQ(r->height(), 0);
  EXPECT_EQ(bytesOf(r->toBin()), bytes);
}

TEST_F(QuilloraResourceTest, WithoutACodecPicturesAreNeitherReadNorMade) {
  ScopedPngCodec none(nullptr);
  Bytes png;
  const uint32_t one = 0;
  // codec_ is called directly, which works although no codec is current. The record is therefore a
  // good one, and its refusal below can come only from the missing codec.
  ASSERT_TRUE(codec_.encode(&one, 1, 1, 1, png).ok());
  ByteVector bytes = record(0x30, 0x10, bytesOf(png));
  EXPECT_FALSE(create(bytes));
  EXPECT_EQ(traces_.take(), Lines{"E QX: CreateQuilloraResource (42): can't decode PNG"});

  EXPECT_FALSE(QuilloraResourceBitmap::create(*twoPixels()));
  EXPECT_EQ(traces_.take(), Lines{"E QX: can't encode bitmap (-1:0)"});
}

// A codec whose encoder fails the way GDI+ reports it: a status and the last error.
class FailingEncoder : public ZlibPngCodec {
 public:
  EncodeStatus encode(const uint32_t*, int32_t, int32_t, int32_t, Bytes& out) override {
    // The output is cleared as well, but the non-zero status alone is enough for create to refuse.
    out = Bytes();
    return {7, 1450};
  }
};

TEST_F(QuilloraResourceTest, APictureThatCannotBeEncodedIsRefusedAtOnce) {
  FailingEncoder failing;
  {
    ScopedPngCodec use(&failing);
    EXPECT_FALSE(QuilloraResourceBitmap::create(*twoPixels()));
    EXPECT_EQ(traces_.take(), Lines{"E QX: can't encode bitmap (7:1450)"});
  }
  // The scope above has ended, so the fixture's codec is current again: 2:0 is its own answer to a
  // bitmap without a buffer, not the 7:1450 of FailingEncoder.
  bitmap::testsupport::UnallocatedBitmap32 noBuffer;
  EXPECT_FALSE(QuilloraResourceBitmap::create(noBuffer));
  EXPECT_EQ(traces_.take(), Lines{"E QX: can't encode bitmap (2:0)"});
}

}  // namespace
}  // namespace document
}  // namespace quillora
