/*
 * Checks the record head and id field against byte vectors and hand-written records. Vectors are
 * decoded and then encoded again, and both results must match, so a mistake shared by reader and
 * writer still shows up against the fixed bytes. The later tests cover refusals: which text is
 * thrown for a wrong kind, version or length, and how a record cut off inside the id is reported
 * only when the caller asks.
 */
#include "platform/BinHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/RecordError.h"
#include "platform/RecordVectors_testdata.h"

namespace quillora {
namespace {

// Heads and ids are built in fixed-width arithmetic, the same in 32- and 64-bit builds.
static_assert(headWord(recordkind::kBitmapResource) == 0x3010, "kind in the upper 12 bits");
// An id of -1 has all 64 bits set, so this fails if its upper 16 bits spill into the head: only
// the low 48 may remain beside 0xF260.
static_assert(headAndId(recordkind::kAskResource, -1) == static_cast<int64_t>(0xF260FFFFFFFFFFFF),
              "head in the top 16 bits, id in the lower 48");

using testdata::kHeadVectors;
using testdata::kIdVectors;

// Tells which vectors need their id field split by PageIdField before the id can be compared.
bool isPageKind(uint16_t kind) {
  return kind == recordkind::kPage || kind == recordkind::kBriefPage;
}

TEST(BinHead, HeadsDecodeAndEncodeAsTheirBytes) {
  for (const testdata::HeadVector& v : kHeadVectors) {
    SCOPED_TRACE(v.what);
    const BinHead head = readBinHead(v.bytes);
    EXPECT_EQ(head.kind, v.kind);
    EXPECT_EQ(head.version, v.version);

    uint8_t written[2];
    // Built with word() rather than headWord(), which would replace the vector's version by 0.
    putUInt16BE(written, 0, BinHead{v.kind, v.version}.word());
    EXPECT_EQ(std::memcmp(written, v.bytes, 2), 0);
    // putHead writes version 0, so only vectors of that version can match it byte for byte.
    if (v.version == 0) {
      Bytes record(2);
      BytesWriter writer(record);
      putHead(writer, 0, v.kind);
      EXPECT_EQ(writer.position(), 2);
      EXPECT_EQ(std::memcmp(record.data(), v.bytes, 2), 0);
    }
  }
}

TEST(BinHead, IdFieldsReadAndWriteAsTheirBytes) {
  for (const testdata::IdVector& v : kIdVectors) {
    SCOPED_TRACE(v.what);
    int64_t fieldId = readBinId(v.bytes);
    EXPECT_EQ(readBinHead(v.bytes).kind, v.kind);
    if (isPageKind(v.kind)) {
      const PageIdField page = PageIdField::fromBinId(fieldId);
      EXPECT_EQ(page.id, v.id);
      EXPECT_EQ(page.flag, v.pageFlag);
      // Joins flag and id again, so the write below also tests binId().
      fieldId = page.binId();
    } else {
      EXPECT_EQ(fieldId, v.id);
    }

    BytesReader reader(v.bytes, 8);
    const RecordTexts anyTexts{"wrong kind", "wrong version"};
    // This throws on a version other than 0, so each vector in kIdVectors must have version 0.
    EXPECT_EQ(readCheckedHeadAndId(reader, v.kind, anyTexts), readBinId(v.bytes));
    EXPECT_TRUE(reader.ok());

    Bytes record(8);
    BytesWriter writer(record);
    putHeadAndId(writer, 0, v.kind, fieldId);
    EXPECT_EQ(writer.position(), 8);
    EXPECT_EQ(std::memcmp(record.data(), v.bytes, 8), 0);
  }
}

TEST(BinHead, WriterKeepsTheLowerFortyEightBitsOfAnId) {
  const testdata::IdVector& v = testdata::kWideIdVector;
  uint8_t record[8];
  writeHeadAndId(record, v.kind, v.id);
  EXPECT_EQ(std::memcmp(record, v.bytes, 8), 0);
  // Whatever bits the id had above bit 47, the field must read back as 9 and the head must not
  // leak into it.
  EXPECT_EQ(readBinId(record), 9);
}

TEST(BinHead, ReadersCheckKindBeforeVersion) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint16_t kind;
    RecordTexts texts;
    const char* expected;  // null: accepted
  };
  // For the bytes 00 C1 the head is 0x00C1: masked with 0xFFF0 it equals the page head 0x00C0, so
  // the kind passes and the low digit 1 fails the version. For 00 B1 both are wrong, and the kind
  // text must win.
  const Case kCases[] = {
      {"page", {0x00, 0xC0}, recordkind::kPage, kPageTexts, nullptr},
      {"page, version 1", {0x00, 0xC1}, recordkind::kPage, kPageTexts,
       "Not support bin VERSION of Page"},
      {"document given to the page reader", {0x00, 0xB0}, recordkind::kPage, kPageTexts,
       "bin is't Page"},
      {"other kind and other version", {0x00, 0xB1}, recordkind::kPage, kPageTexts,
       "bin is't Page"},
      {"one byte", {0x00}, recordkind::kPage, kPageTexts, "bin is't Page"},
      {"nothing", {}, recordkind::kDocument, kDocumentTexts, "bin is't Document"},
      {"chalk given to the normal pen reader", {0x20, 0x20}, recordkind::kNormalPen,
       kNormalPenTexts, "bin is't QuilloraObject"},
      {"marker pen, version 15", {0x20, 0x3F}, recordkind::kMarkerPen, kMarkerPenTexts,
       "Not support bin VERSION of StrokeDrawMarkerPen"},
      {"bitmap object, version 2", {0x10, 0x12}, recordkind::kBitmapObject, kBitmapObjectTexts,
       "Not support bin VERSION of QuilloraBitmapObject"},
      {"brief page given to the meta document reader", {0x00, 0xD0}, recordkind::kMetaDocument,
       kMetaDocumentTexts, "bin is't MetaDocument"},
      {"LastId, version 1", {0x00, 0x11}, recordkind::kLastId, kLastIdTexts,
       "Not support bin VERSION of LastId"},
      // The dispatcher has chosen the History reader by kind; it tests the version only.
      {"History reader does not test the kind", {0x00, 0x10}, recordkind::kHistory,
       kHistoryTexts, nullptr},
      {"History reader of a one-byte record", {0x00}, recordkind::kHistory, kHistoryTexts,
       kTextRecordTruncated},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BytesReader reader(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
    const char* thrown = nullptr;
    try {
      readCheckedHead(reader, c.kind, c.texts);
    } catch (const RecordError& e) {
      // Used after the exception is gone, so text() must point to the constant text and not into
      // the exception object.
      thrown = e.text();
    }
    if (c.expected) {
      ASSERT_NE(thrown, nullptr);
      EXPECT_STREQ(thrown, c.expected);
    } else {
      EXPECT_EQ(thrown, nullptr);
      // An accepted head consumes its two bytes and nothing more.
      EXPECT_EQ(reader.position(), 2);
    }
  }
}

TEST(BinHead, RecordEndingInsideTheIdLeavesTheReaderFailed) {
  const uint8_t record[] = {0x00, 0xC0, 0x80, 0x00};
  BytesReader reader(record, 4);
  // The head passes, then the id needs 6 bytes and finds 2: the result is 0 and the failure is
  // held at offset 2, with no exception yet.
  EXPECT_EQ(readCheckedHeadAndId(reader, recordkind::kPage, kPageTexts), 0);
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.failedAt(), 2);
  try {
    reader.throwIfFailed(kTextRecordTruncated);
    FAIL() << "no exception";
  } catch (const RecordError& e) {
    // Compares pointers, not characters: the text must come through unchanged.
    EXPECT_EQ(e.text(), kTextRecordTruncated);
    EXPECT_EQ(e.offset(), 2);
  }
}

}  // namespace
}  // namespace quillora
