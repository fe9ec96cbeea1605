/*
 * Exercises the record cursor on small byte arrays: first a good record read to its end, then the
 * ways a read can fail. Most tests look at three things together, the value returned, ok() and the
 * offset in failedAt(), because parsers read on after a failure and check once. Lengths and counts
 * get values near the integer limits, where a check done by addition or multiplication would wrap.
 * The last test covers readOrNull, which replaces the exception by an empty result.
 */
#include "platform/BytesReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/RecordError.h"

namespace quillora {
namespace {

TEST(BytesReader, ReadsFieldsInOrder) {
  // The six reads below take 2 + 6 + 4 + 4 + 1 + 2 = 19 bytes, the whole record, so nothing may
  // remain.
  const std::vector<uint8_t> record = {0x00, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x05,
                                       0xFF, 0xFF, 0xFF, 0xFE, 0x3F, 0x80, 0x00, 0x00,
                                       0xAB, 0x12, 0x34};
  BytesReader r(record.data(), static_cast<int32_t>(record.size()));
  EXPECT_EQ(r.readUInt16(), 0x00C0);
  // The top bit of the field is set, yet the value must stay positive: 48 bits are not
  // sign-extended.
  EXPECT_EQ(r.readUInt48(), 0x800000000005);
  EXPECT_EQ(r.readInt32(), -2);
  EXPECT_EQ(r.readFloat(), 1.0f);
  EXPECT_EQ(r.readUInt8(), 0xAB);
  EXPECT_EQ(r.readInt16(), 0x1234);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0);
  EXPECT_NO_THROW(r.throwIfFailed("unused"));
}

TEST(BytesReader, FirstFailureSticksAndLaterReadsGiveZero) {
  const std::vector<uint8_t> record = {1, 2, 3, 4, 5, 6};
  BytesReader r(record.data(), 6);
  EXPECT_EQ(r.readUInt16(), 0x0102);
  EXPECT_EQ(r.readInt64(), 0);  // 4 bytes left: fails here, at offset 2
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failedAt(), 2);
  EXPECT_EQ(r.position(), 2);
  EXPECT_EQ(r.remaining(), 0);
  EXPECT_EQ(r.readUInt8(), 0);  // would fit, but the record is already broken
  EXPECT_EQ(r.readUInt16(), 0);
  EXPECT_EQ(r.readSpan(1), nullptr);
  EXPECT_EQ(r.readBytes(1).size(), 0);
  // fail() stores the position only while the reader is ok, so the later reads leave the first
  // offset in place.
  EXPECT_EQ(r.failedAt(), 2);
  try {
    r.throwIfFailed("bin is truncated");
    FAIL() << "no exception";
  } catch (const RecordError& e) {
    EXPECT_STREQ(e.what(), "bin is truncated");
    EXPECT_EQ(e.offset(), 2);
  }
}

// Each read of a field one byte too long for what remains fails cleanly.
TEST(BytesReader, EveryReadFailsOneBytePastTheEnd) {
  struct Case {
    const char* what;
    int32_t width;
    // None of the lambdas in the table captures, so each converts to this plain function pointer.
    void (*read)(BytesReader&);
  };
  const Case kCases[] = {
      {"uint8", 1, [](BytesReader& r) { r.readUInt8(); }},
      {"int16", 2, [](BytesReader& r) { r.readInt16(); }},
      {"int32", 4, [](BytesReader& r) { r.readInt32(); }},
      {"float", 4, [](BytesReader& r) { r.readFloat(); }},
      {"id", 6, [](BytesReader& r) { r.readUInt48(); }},
      {"int64", 8, [](BytesReader& r) { r.readInt64(); }},
      {"skip", 3, [](BytesReader& r) { r.skip(3); }},
      {"span", 3, [](BytesReader& r) { r.readSpan(3); }},
      {"bytes", 3, [](BytesReader& r) { r.readBytes(3); }},
      {"into", 3, [](BytesReader& r) {
         uint8_t out[3];
         r.readInto(out, 3);
       }},
  };
  const std::vector<uint8_t> data(8, 0x55);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Both readers end where data ends, so a read beyond the reader's size would also leave the
    // vector. For int32, exact covers bytes 4 to 7 and shortByOne bytes 5 to 7.
    BytesReader exact(data.data() + 8 - c.width, c.width);
    c.read(exact);
    EXPECT_TRUE(exact.ok());
    BytesReader shortByOne(data.data() + 8 - (c.width - 1), c.width - 1);
    c.read(shortByOne);
    EXPECT_FALSE(shortByOne.ok());
    EXPECT_EQ(shortByOne.failedAt(), 0);
  }
}

TEST(BytesReader, LengthsFromTheRecordAreCheckedBeforeAnyAllocation) {
  const std::vector<uint8_t> record = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    int64_t count;
    int32_t elementSize;
    bool fits;
  };
  // After skip(4) 8 bytes remain, so for 4-byte elements the limit is 8 / 4 = 2. The count
  // 0x40000001 times 4 is 0x100000004, which cut to 32 bits is 4 and would seem to fit.
  const Case kCases[] = {
      {"exactly what remains", 2, 4, true},
      {"zero elements", 0, 8, true},
      {"one element too many", 3, 4, false},
      {"negative count", -1, 1, false},
      {"count times size overflows 32 bits", 0x40000001, 4, false},
      {"huge 64-bit count", INT64_MAX, 8, false},
      {"no element size", 1, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BytesReader r(record.data(), static_cast<int32_t>(record.size()));
    r.skip(4);
    EXPECT_EQ(r.checkCount(c.count, c.elementSize), c.fits);
    EXPECT_EQ(r.ok(), c.fits);
    // The check consumes nothing, whether it passes or fails.
    EXPECT_EQ(r.position(), 4);
  }

  BytesReader r(record.data(), static_cast<int32_t>(record.size()));
  r.skip(4);
  EXPECT_EQ(r.readBytes(INT32_MAX).size(), 0);  // not even tried to allocate
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.failedAt(), 4);

  BytesReader fits(record.data(), static_cast<int32_t>(record.size()));
  fits.skip(4);
  const Bytes tail = fits.readBytes(8);
  ASSERT_EQ(tail.size(), 8);
  EXPECT_EQ(tail.data()[7], 8);
  EXPECT_TRUE(fits.ok());
}

TEST(BytesReader, LargeCountsNeverWrapThePositionCheck) {
  const std::vector<uint8_t> record = {1, 2, 3, 4};
  BytesReader r(record.data(), 4);
  // Moves the position to 1, so that adding INT32_MAX to it would overflow.
  r.readUInt8();
  // pos + n would wrap for these; the check subtracts instead.
  EXPECT_FALSE(r.has(INT32_MAX));
  EXPECT_FALSE(r.skip(INT32_MAX));
  EXPECT_FALSE(r.ok());
  // A negative length would move the cursor backwards; has() refuses it.
  EXPECT_FALSE(BytesReader(record.data(), 4).skip(-1));
}

TEST(BytesReader, EmptyOrAbsentInputReadsNothing) {
  const Bytes empty;
  BytesReader fromEmpty(empty);
  EXPECT_EQ(fromEmpty.size(), 0);
  // Zero bytes remain even in an empty record, so has(0) holds until a read fails.
  EXPECT_TRUE(fromEmpty.has(0));
  EXPECT_EQ(fromEmpty.readUInt8(), 0);
  EXPECT_FALSE(fromEmpty.ok());

  // Null data makes the size 0, whatever size is passed with it.
  BytesReader fromNull(nullptr, 100);
  EXPECT_EQ(fromNull.size(), 0);
  EXPECT_FALSE(fromNull.skip(1));
}

TEST(BytesReader, FieldOutOfRangeFailsWithItsOffset) {
  const std::vector<uint8_t> record = {0, 0, 0, 9};
  BytesReader r(record.data(), 4);
  // The value 9 was read successfully, so fail() records offset 4, just behind the field, and not
  // the field's start at 0.
  if (r.readInt32() > 4) r.fail();
  EXPECT_EQ(r.failedAt(), 4);
  EXPECT_THROW(r.throwIfFailed("bad"), RecordError);
}

TEST(RecordError, ReadOrNullTurnsTheFailureIntoAnEmptyResult) {
  // The return type must be spelled out: from a body that only throws, the lambda would be deduced
  // to return void.
  auto broken = []() -> int32_t { throw RecordError("bin is't Page"); };
  auto fine = []() -> int32_t { return 7; };
  EXPECT_EQ(readOrNull(broken), 0);
  EXPECT_EQ(readOrNull(fine), 7);
}

}  // namespace
}  // namespace quillora
