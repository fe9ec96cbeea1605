/*
 * Tests the owned buffer together with the big-endian accessors and the writer that fill it. The
 * first tests compare single fields with fixed byte patterns, then send values through writer and
 * reader. The writer tests separate its two verdicts: ok(), which is lost when a put does not fit,
 * and complete(), which also needs the puts to run back to back to the end. The remaining tests
 * follow buffer ownership through copies, moves and assignments by comparing data pointers.
 */
#include "platform/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/BytesWriter.h"

namespace quillora {
namespace {

// Copies the bytes into a vector so that buffers compare by content; an empty buffer gives an
// empty vector.
std::vector<uint8_t> contents(const Bytes& b) { return {b.data(), b.data() + b.size()}; }

TEST(ByteOrder, WritesAndReadsBigEndianFieldsAtAnOffset) {
  Bytes buffer(16);
  // A new buffer has undefined content. The fill makes any byte written outside 3 to 10 visible.
  std::memset(buffer.data(), 0xEE, 16);
  BytesWriter writer(buffer);
  // Starting at 3 rather than 0 leaves a gap, which rules out complete() but not ok().
  writer.putInt64(3, 0x0102030405060708);
  EXPECT_EQ(writer.position(), 11);
  EXPECT_TRUE(writer.ok());
  const std::vector<uint8_t> expected = {0xEE, 0xEE, 0xEE, 1, 2, 3, 4, 5, 6, 7, 8,
                                         0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(contents(buffer), expected);
  EXPECT_EQ(getInt64BE(buffer.data(), 3), 0x0102030405060708);
  EXPECT_EQ(getInt32BE(buffer.data(), 3), 0x01020304);
}

TEST(ByteOrder, ReadsSignedAndFloatPatterns) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t int32;
  };
  const Case kInts[] = {{{0xFF, 0xFF, 0xFF, 0xFE}, -2},
                        {{0x80, 0x00, 0x00, 0x00}, INT32_MIN},
                        {{0x7F, 0xFF, 0xFF, 0xFF}, INT32_MAX}};
  for (const Case& c : kInts) EXPECT_EQ(getInt32BE(c.bytes.data(), 0), c.int32);

  const uint8_t minusTwo64[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(getInt64BE(minusTwo64, 0), -2);

  const uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
  const uint8_t minusOneAndAHalf[] = {0xBF, 0xC0, 0x00, 0x00};
  EXPECT_EQ(getFloatBE(one, 0), 1.0f);
  EXPECT_EQ(getFloatBE(minusOneAndAHalf, 0), -1.5f);
}

TEST(ByteOrder, EveryWriterRoundTripsThroughItsReader) {
  // The fields take 2 + 4 + 8 + 4 + 1 + 1 = 20 bytes, which gives the read offsets 0, 2, 6, 14, 18
  // and 19 below. Two bytes stay unused, so the writer is ok but not complete.
  Bytes buffer(22);
  BytesWriter w(buffer);
  w.putInt16(0, 0xC0DE);
  w.putInt32(w.position(), -123456789);
  w.putInt64(w.position(), INT64_MIN + 5);
  w.putFloat(w.position(), -0.1f);
  w.putInt8(w.position(), 0x9A);
  w.putBytes(w.position(), reinterpret_cast<const uint8_t*>("Q"), 1);
  EXPECT_EQ(w.position(), 20);
  EXPECT_TRUE(w.ok());
  const uint8_t* d = buffer.data();
  EXPECT_EQ(getUInt16BE(d, 0), 0xC0DE);
  EXPECT_EQ(getInt32BE(d, 2), -123456789);
  EXPECT_EQ(getInt64BE(d, 6), INT64_MIN + 5);
  EXPECT_EQ(getFloatBE(d, 14), -0.1f);
  EXPECT_EQ(d[18], 0x9A);
  EXPECT_EQ(d[19], 'Q');
}

TEST(BytesWriter, PutThatDoesNotFitWritesNothingAndFailsForGood) {
  struct Case {
    const char* what;
    int32_t pos;
  };
  // With a capacity of 8, position 5 leaves 3 bytes for a 4-byte field. Positions 9 and INT32_MAX
  // - 1 are refused by pos <= capacity_, before any arithmetic on them.
  const Case kCases[] = {{"runs past the end", 5}, {"starts past the end", 9}, {"negative", -1},
                         {"would overflow pos + 4", INT32_MAX - 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes buffer(8);
    std::memset(buffer.data(), 0, 8);
    BytesWriter w(buffer);
    w.putInt32(0, 0x11111111);
    w.putInt32(c.pos, -1);
    EXPECT_FALSE(w.ok());
    // Still behind the first put: the refused one did not move it.
    EXPECT_EQ(w.position(), 4);
    EXPECT_EQ(contents(buffer), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0}));
    w.putInt32(4, 5);  // fits, but the record is already wrong
    EXPECT_FALSE(w.ok());
  }
}

TEST(BytesWriter, CompleteOnlyWhenEveryByteWasWrittenOnce) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> puts;  // (position, value) of 16-bit fields
    bool complete;
  };
  // In the overlap case the puts end at 2, 3, 5 and 6: each fits and the last reaches the end, so
  // only the back-to-back rule catches it. In the out-of-order case all six bytes are written, but
  // the first put is not at 0.
  const Case kCases[] = {
      {"fields back to back", {{0, 1}, {2, 2}, {4, 3}}, true},
      {"a field written twice, the last one short of the end", {{0, 1}, {2, 2}, {2, 3}}, false},
      {"a gap", {{0, 1}, {3, 2}}, false},
      {"an overlap filling the buffer", {{0, 1}, {1, 2}, {3, 3}, {4, 4}}, false},
      {"fields out of order", {{2, 1}, {0, 2}, {4, 3}}, false},
      {"the end left unwritten", {{0, 1}, {2, 2}}, false},
      {"a field past the end", {{0, 1}, {2, 2}, {4, 3}, {6, 4}}, false},
      {"nothing written", {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes buffer(6);
    BytesWriter w(buffer);
    for (const auto& [pos, value] : c.puts) w.putInt16(pos, static_cast<uint16_t>(value));
    EXPECT_EQ(w.complete(), c.complete);
  }
  Bytes empty;
  // With no capacity there is no byte to miss, so a writer without puts is complete here, unlike
  // the six-byte case above.
  EXPECT_TRUE(BytesWriter(empty).complete());
}

TEST(Bytes, EmptyBufferHasNullDataAndCopiesEmpty) {
  const Bytes empty(0);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_EQ(empty.size(), 0);
  const Bytes copy(empty);
  EXPECT_EQ(copy.data(), nullptr);
  EXPECT_EQ(copy.size(), 0);
  EXPECT_EQ(Bytes(-4).size(), 0);
}

TEST(Bytes, CopyOwnsItsOwnBytes) {
  const uint8_t source[] = {1, 2, 3};
  Bytes original(source, 3);
  Bytes copy(original);
  // Changed after the copy: a shared buffer would show the 9 in copy too.
  original.data()[0] = 9;
  EXPECT_EQ(contents(copy), (std::vector<uint8_t>{1, 2, 3}));
  Ptr<Bytes> shared(new Bytes(copy));
  EXPECT_NE(shared->data(), copy.data());
}

TEST(Bytes, AssigningATemporaryTakesItsBufferWithoutCopying) {
  Bytes target(10);
  Bytes temporary(5);
  // Kept before the move, since temporary gives the pointer up.
  uint8_t* const buffer = temporary.data();
  target = std::move(temporary);  // the sanitizer build reports the 10 bytes if they leak
  EXPECT_EQ(target.data(), buffer);
  EXPECT_EQ(target.size(), 5);
  // Reading a moved-from Bytes is defined: the move constructor leaves it null and of size 0.
  EXPECT_EQ(temporary.data(), nullptr);
  EXPECT_EQ(temporary.size(), 0);

  target = Bytes(3);
  EXPECT_EQ(target.size(), 3);
}

TEST(Bytes, AssigningAnLvalueCopiesIt) {
  const uint8_t source[] = {4, 5};
  Bytes original(source, 2);
  Bytes target(7);
  target = original;
  EXPECT_EQ(contents(target), contents(original));
  EXPECT_NE(target.data(), original.data());
  Bytes& alias = target;
  // Assigning an object to itself: the parameter is copied before the old buffer is freed, so the
  // bytes survive.
  target = alias;
  EXPECT_EQ(contents(target), (std::vector<uint8_t>{4, 5}));
}

}  // namespace
}  // namespace quillora
