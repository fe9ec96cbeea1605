/*
 * Checks the History record byte by byte as written, then read back, and checks which records the
 * reader refuses and with what text. The refusal tests go through truncated and malformed input in
 * loops, with SCOPED_TRACE naming the cut or case that failed. An odd index is no reason for
 * refusal, which the last test pins down.
 */
#include "platform/dataspace/HistoryRecord.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/RecordError.h"
#include "platform/dataspace/DataspaceTestSupport.h"

namespace quillora {
namespace dataspace {
namespace {

using testsupport::ByteVector;
using testsupport::bytesOf;

CArray<int64_t> idsOf(std::vector<int64_t> list) {
  CArray<int64_t> ids;
  for (int64_t id : list) ids.Add(id);
  return ids;
}

TEST(HistoryRecordTest, WritesIndexCountAndIdsThenZeroBytes) {
  // The second id needs more than 32 bits, so a writer or reader that dropped the high half would
  // fail here.
  const ByteVector written = bytesOf(HistoryRecord::write(1, idsOf({1, 0x0102030405ll}), 3));
  EXPECT_EQ(written, (ByteVector{0x00, 0x20, 0, 1, 0, 2,  // head, index, count
                                 0, 0, 0, 0, 0, 0, 0, 1,  // first id, all 8 bytes
                                 0, 0, 0, 1, 2, 3, 4, 5,  //
                                 0, 0, 0}));              // extra bytes for the caller

  const HistoryRecord back = HistoryRecord::read(written.data(), static_cast<int32_t>(written.size()));
  EXPECT_EQ(back.index, 1);
  ASSERT_EQ(back.ids.GetSize(), 2);
  EXPECT_EQ(back.ids[1], 0x0102030405ll);
}

TEST(HistoryRecordTest, ReaderRefusesRecordsShorterThanTheirCount) {
  const ByteVector good = bytesOf(HistoryRecord::write(0, idsOf({7, 8})));
  // The record has 6 + 2 * 8 = 22 bytes, so the cuts run from 0 to 21 and end in the head, the
  // index, the count and both ids; none may return a partial list.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    SCOPED_TRACE(cut);
    try {
      HistoryRecord::read(good.data(), static_cast<int32_t>(cut));
      // Reached only when read did not throw; ADD_FAILURE lets the remaining cuts run.
      ADD_FAILURE() << "read";
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.text(), "bin is truncated");
    }
  }
  struct Case {
    const char* what;
    ByteVector bytes;
    const char* failure;
  };
  // As signed 16-bit counts, 0xFFFF is -1 and 0x7FFF is 32767, the latter with bytes for a single
  // id behind it.
  const Case kCases[] = {
      {"version 1", {0x00, 0x21, 0, 0, 0, 0}, "Not support bin VERSION of History"},
      {"negative count", {0x00, 0x20, 0, 0, 0xFF, 0xFF}, "bin is truncated"},
      {"count past the end", {0x00, 0x20, 0, 0, 0x7F, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, "bin is truncated"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    try {
      HistoryRecord::read(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
      ADD_FAILURE() << "read";
    } catch (const RecordError& e) {
      EXPECT_STREQ(e.text(), c.failure);
    }
  }
}

TEST(HistoryRecordTest, AnIndexOutsideTheListIsTakenAsRead) {
  // 0xFFFE is -2 as a signed 16-bit index, and with a count of 0 no index could be within the
  // list.
  const ByteVector bytes = {0x00, 0x20, 0xFF, 0xFE, 0, 0};
  EXPECT_EQ(HistoryRecord::read(bytes.data(), 6).index, -2);
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
