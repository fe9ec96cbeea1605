#include "platform/document/FlagGroups.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace document {
namespace {

CArray<QuilloraWidthPoint> pathOf(std::initializer_list<QuilloraWidthPoint> points) {
  CArray<QuilloraWidthPoint> path;
  for (const QuilloraWidthPoint& p : points) path.Add(p);
  return path;
}

Bytes written(const CArray<QuilloraWidthPoint>& path) {
  Bytes out(static_cast<int32_t>(erasePathRecordSize(path.GetSize())));
  BytesWriter writer(out);
  putErasePath(writer, 0, path);
  EXPECT_TRUE(writer.ok());
  EXPECT_EQ(writer.position(), out.size());
  return out;
}

TEST(FlagGroups, SizeIsOneFlagBytePerEightPoints) {
  struct Case {
    int64_t count;
    int32_t pointBytes;
    int64_t size;
  };
  const Case kCases[] = {{0, 12, 0}, {1, 12, 13}, {8, 12, 97}, {9, 12, 110}, {9, 8, 74}, {17, 9, 156}};
  for (const Case& c : kCases) {
    EXPECT_EQ(flagGroupsSize(c.count, c.pointBytes), c.size) << c.count << " points of " << c.pointBytes;
  }
}

TEST(FlagGroups, NineFlaggedPointsMakeTwoGroups) {
  CArray<QuilloraWidthPoint> path;
  for (int i = 0; i < 9; ++i) path.Add(QuilloraWidthPoint{1, float(i), 0.0f, 2.0f});
  const Bytes bytes = written(path);
  ASSERT_EQ(bytes.size(), 4 + 1 + 8 * 12 + 1 + 12);
  EXPECT_EQ(bytes.data()[3], 9);                 // the count
  EXPECT_EQ(bytes.data()[4], 0xFF);              // first group: all eight flagged
  EXPECT_EQ(bytes.data()[4 + 1 + 8 * 12], 0x80);  // second group: one point, unused bits 0
}

TEST(FlagGroups, FlagBitsFollowThePointsAndReadBackAsZeroOrOne) {
  const CArray<QuilloraWidthPoint> path =
      pathOf({{0, 1.5f, 2.5f, 4.0f}, {7, -3.0f, 1e6f, 0.5f}, {0, 0.0f, 0.0f, 0.0f}, {-1, 9.0f, 8.0f, 7.0f}});
  const Bytes bytes = written(path);
  EXPECT_EQ(bytes.data()[4], 0x50) << "second and fourth point flagged: bits 6 and 4";
  // x of the first point, big-endian IEEE single: 1.5 is 3F C0 00 00.
  EXPECT_EQ(std::vector<uint8_t>(bytes.data() + 5, bytes.data() + 9), (std::vector<uint8_t>{0x3F, 0xC0, 0, 0}));

  BytesReader reader(bytes);
  CArray<QuilloraWidthPoint> back;
  back.Add(QuilloraWidthPoint{1, 1, 1, 1});  // replaced, not appended to
  ASSERT_TRUE(readErasePath(reader, back));
  EXPECT_EQ(reader.remaining(), 0);
  ASSERT_EQ(back.GetSize(), 4);
  const int32_t flags[] = {0, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back[i].flag, flags[i]);
    EXPECT_EQ(back[i].x, path[i].x);
    EXPECT_EQ(back[i].y, path[i].y);
    EXPECT_EQ(back[i].width, path[i].width);
  }
}

TEST(FlagGroups, ReaderRefusesCountsTheRecordCannotHold) {
  const Bytes valid = written(pathOf({{0, 1, 2, 3}, {1, 4, 5, 6}}));  // 4 + 1 + 24 bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
  };
  std::vector<uint8_t> whole(valid.data(), valid.data() + valid.size());
  std::vector<uint8_t> shortOne(whole.begin(), whole.end() - 1);
  std::vector<uint8_t> noFlags(whole.begin(), whole.begin() + 4);
  std::vector<uint8_t> negative = whole;
  negative[0] = 0xFF;
  std::vector<uint8_t> huge = whole;
  huge[0] = 0x7F;
  const Case kCases[] = {
      {"the whole path", whole, true},
      {"the last byte missing", shortOne, false},
      {"the count alone", noFlags, false},
      {"a negative count", negative, false},
      {"a count far past the end", huge, false},
      {"not even a count", {0, 0}, false},
      {"an empty path", {0, 0, 0, 0}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BytesReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    CArray<QuilloraWidthPoint> out;
    EXPECT_EQ(readErasePath(reader, out), c.ok);
    EXPECT_EQ(reader.ok(), c.ok);
  }
}

// The list is checked once as a whole; when it runs past the end the reader fails where
// the first flag byte or point that is not there whole starts, and the whole points stay.
TEST(FlagGroups, ATruncatedListFailsAtTheFirstPartMissing) {
  CArray<QuilloraWidthPoint> path;
  for (int i = 0; i < 12; ++i) path.Add(QuilloraWidthPoint{i == 2 || i == 9 ? 1 : 0, float(i), float(-i), 2.0f});
  const Bytes bytes = written(path);  // 4 + 1 + 8 * 12 + 1 + 4 * 12 = 150 bytes
  struct Case {
    int32_t size;
    int32_t failedAt;
    int32_t pointsKept;
  };
  const Case kCases[] = {
      {4, 4, 0},       // nothing after the count
      {100, 4, 0},     // fewer bytes than the count's points: refused before any point
      {148, 138, 11},  // the flag bytes leave no room for the last point
      {149, 138, 11},  // the last point cut short
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    BytesReader reader(bytes.data(), c.size);
    CArray<QuilloraWidthPoint> out;
    EXPECT_FALSE(readErasePath(reader, out));
    EXPECT_EQ(reader.failedAt(), c.failedAt);
    ASSERT_EQ(out.GetSize(), c.pointsKept);
    for (int i = 0; i < c.pointsKept; ++i) {
      EXPECT_EQ(out[i].x, float(i));
      EXPECT_EQ(out[i].flag, i == 2 || i == 9 ? 1 : 0);
    }
  }
}

// A list written into a buffer too short for it fails the writer and writes nothing past
// the end.
TEST(FlagGroups, AListThatDoesNotFitFailsTheWriter) {
  const CArray<QuilloraWidthPoint> path = pathOf({{0, 1, 2, 3}, {1, 4, 5, 6}});
  std::vector<uint8_t> buffer(4 + 1 + 24 + 8, 0xEE);
  BytesWriter writer(buffer.data(), 4 + 1 + 24 - 1);
  putErasePath(writer, 0, path);
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 4, buffer.end()), std::vector<uint8_t>(buffer.size() - 4, 0xEE));
}

}  // namespace
}  // namespace document
}  // namespace quillora
