/*
 * Checks the records of notes and their shared page description byte for byte, and the rules for
 * page lists, page position and cloning. Records written out by hand as byte tables serve twice:
 * toBin must produce them, and read must turn them back into the same values. Damaged copies of
 * those tables then go through read for the exact failure text and through fromBytes for null.
 * Multi-byte values stand high byte first, so a test that patches one byte has to count from the
 * start of the record.
 */
#include "platform/document/QuilloraDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/RecordError.h"
#include "platform/document/QuilloraMetaDocument.h"

namespace quillora {
namespace document {
namespace {

using ByteVector = std::vector<uint8_t>;

// Copies the record into a vector, which gtest can compare by content and print byte by byte when
// two records differ.
ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// The text read throws for record, or null when it reads.
template <class Read>
const char* failureOf(Read read) {
  // Only RecordError is caught; another exception leaves the helper and fails the test. The text
  // is used after the caught exception is gone, so text() has to point at storage that outlives
  // it.
  try {
    read();
    return nullptr;
  } catch (const RecordError& e) {
    return e.text();
  }
}

// The static Ptr holds one object for the whole run, so the returned reference stays valid. The
// tests share it and only read from it.
const QuilloraMetaDocument& meta500() {
  // Page 600 x 800 with margins 40, 10, 60, 20: content 500 x 770.
  static const Ptr<QuilloraMetaDocument> meta = new QuilloraMetaDocument(600, 800, 1.5f, 40, 10, 60, 20);
  return *meta;
}

// Document 7, position 2.0, extent (0, 0, 500, 0), pages 11 and 12.
const ByteVector kDocument7 = {0x00, 0xB0, 0, 0, 0, 0, 0, 7,   // head, id
                               0,    0,    0, 0, 0, 0, 0, 0,   // reserved
                               0x40, 0,    0, 0,               // position 2.0
                               0,    0,    0, 0, 0, 0, 0, 0,   // extent left, top
                               0x43, 0xFA, 0, 0, 0, 0, 0, 0,   // extent right 500, bottom
                               0,    0,    0, 2,               // two pages
                               0,    0,    0, 0, 0, 0, 0, 11,  //
                               0,    0,    0, 0, 0, 0, 0, 12};

TEST(QuilloraDocument, WritesTheWorkedRecordAndReadsItBackByteForByte) {
  QuilloraDocument document(meta500(), 7);
  // The right edge comes from the content width of the meta document: 600 - 40 - 60 = 500.
  EXPECT_EQ(document.extent(), RectF(0, 0, 500, 0));
  document.insertPage(11, 0);
  document.insertPage(12, 1);
  // Position 2.0 lies one past the last index of two pages. It is written and read back as given,
  // because holding it within the pages is left to getPageIndex.
  EXPECT_EQ(bytesOf(document.toBin(2.0f, 0, 0, 500, 0)), kDocument7);

  Ptr<QuilloraDocument> back = QuilloraDocument::read(kDocument7.data(), static_cast<int32_t>(kDocument7.size()));
  EXPECT_EQ(back->id(), 7);
  EXPECT_EQ(back->pagePosition(), 2.0f);
  EXPECT_EQ(back->pageCount(), 2);
  EXPECT_EQ(back->pageId(1), 12);
  EXPECT_EQ(bytesOf(back->toBin()), kDocument7);
}

TEST(QuilloraDocument, RecordsRoundTrip) {
  struct Case {
    const char* what;
    int64_t id;
    float position;
    RectF extent;
    std::vector<int64_t> pages;
  };
  // The largest id fills the six bytes after the two-byte head, while page ids take eight bytes
  // each, so -1 and INT64_MAX must survive whole.
  const Case kCases[] = {
      {"new version, no pages", 0, 0.0f, RectF(0, 0, 500, 0), {}},
      {"largest id, negative position", 0xFFFFFFFFFFFF, -1.0f, RectF(-3.5f, 2, 1e30f, -0.0f), {1}},
      {"ids of all 64 bits, infinite extent", 42, 7.9f, RectF::empty(), {-1, INT64_MAX, 0x0102030405060708}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    QuilloraDocument document(meta500(), c.id);
    for (int64_t page : c.pages) document.insertPage(page, document.pageCount());
    const Bytes record = document.toBin(c.position, c.extent.left, c.extent.top, c.extent.right, c.extent.bottom);
    // For the three cases this gives 40, 48 and 64 bytes.
    ASSERT_EQ(record.size(), 40 + 8 * static_cast<int32_t>(c.pages.size()));
    Ptr<QuilloraDocument> back = QuilloraDocument::read(record.data(), record.size());
    EXPECT_EQ(back->id(), c.id);
    EXPECT_EQ(back->pagePosition(), c.position);
    EXPECT_EQ(back->extent(), c.extent);
    EXPECT_EQ(std::vector<int64_t>(back->pageIds().begin(), back->pageIds().end()), c.pages);
    // Comparing bytes also covers the sign of the bottom edge -0.0, which a float comparison takes
    // as equal to 0.0.
    EXPECT_EQ(bytesOf(back->toBin()), bytesOf(record));
  }
}

TEST(QuilloraDocument, ReaderRefusesDamagedRecords) {
  // bytes is passed by value, so the table handed in stays intact for the next case. Values are
  // overwritten, not inserted, so at plus their number must stay within the record.
  const auto with = [](ByteVector bytes, size_t at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) bytes[at++] = v;
    return bytes;
  };
  ByteVector trailing = kDocument7;
  trailing.push_back(0xEE);
  struct Case {
    const char* what;
    ByteVector record;
    const char* failure;  // null: read
  };
  // The count fills bytes 36 to 39 and the ids follow from 40, 56 bytes in all. Count 3 would need
  // 64. Count 0x7FFFFFFF guards against a wrapped size: 8 times it is -8 in 32 bits, and 40 - 8 =
  // 32 would seem to fit into 56. In the second byte the high half belongs to the kind and the low
  // half is the version, so 0xB1 is a document of version 1.
  const Case kCases[] = {
      {"empty", {}, "bin is't Document"},
      {"one byte", {0x00}, "bin is't Document"},
      {"a page record", with(kDocument7, 1, {0xC0}), "bin is't Document"},
      {"a page record of version 1: the kind is tested first", with(kDocument7, 1, {0xC1}), "bin is't Document"},
      {"version 1", with(kDocument7, 1, {0xB1}), "Not support bin VERSION of Document"},
      {"ends inside the id", ByteVector(kDocument7.begin(), kDocument7.begin() + 5), "bin is truncated"},
      {"ends before the count", ByteVector(kDocument7.begin(), kDocument7.begin() + 38), "bin is truncated"},
      {"ends inside the last id", ByteVector(kDocument7.begin(), kDocument7.end() - 1), "bin is truncated"},
      {"count -1", with(kDocument7, 36, {0xFF, 0xFF, 0xFF, 0xFF}), "bin is truncated"},
      {"count 3 with two ids", with(kDocument7, 39, {3}), "bin is truncated"},
      {"count 0x7FFFFFFF", with(kDocument7, 36, {0x7F, 0xFF, 0xFF, 0xFF}), "bin is truncated"},
      {"count 1 with two ids: the rest is ignored", with(kDocument7, 39, {1}), nullptr},
      {"a byte after the ids", trailing, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto* data = c.record.data();
    const auto size = static_cast<int32_t>(c.record.size());
    const char* failure = failureOf([&] { QuilloraDocument::read(data, size); });
    // Both entry points get the same bytes, which ties a null from fromBytes to exactly the cases
    // where read throws.
    if (c.failure) {
      EXPECT_STREQ(failure, c.failure);
      EXPECT_FALSE(QuilloraDocument::fromBytes(data, size));
    } else {
      EXPECT_EQ(failure, nullptr) << failure;
      EXPECT_TRUE(QuilloraDocument::fromBytes(data, size));
    }
  }
}

TEST(QuilloraDocument, PageIndexIsHeldWithinThePages) {
  struct Case {
    float position;
    int pages;
    int index;
  };
  // 2.7 truncates to 2, which fits three pages but is held to 1 with two. Converting 1e30, NAN or
  // INFINITY straight to int is undefined in C++, so these rows need the range settled before the
  // conversion. 2147483520 is the largest float below 2^31: it does convert, and is then held to
  // 2.
  const Case kCases[] = {
      {2.7f, 3, 2},  {2.7f, 2, 1},  {-0.5f, 3, 0},  {-5.0f, 3, 0}, {0.0f, 0, -1},    {7.9f, 3, 2},
      {0.99f, 3, 0}, {1e30f, 3, 2}, {-1e30f, 3, 0}, {NAN, 3, 0},   {INFINITY, 1, 0}, {2147483520.0f, 3, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.position << " of " << c.pages << " pages");
    QuilloraDocument document(meta500(), 1);
    for (int i = 0; i < c.pages; ++i) document.insertPage(100 + i, i);
    // The raw position goes in through a record, since setPageIndex would already hold it within
    // the pages.
    const Bytes record = document.toBin(c.position, 0, 0, 0, 0);
    EXPECT_EQ(QuilloraDocument::read(record.data(), record.size())->getPageIndex(), c.index);
  }
}

TEST(QuilloraDocument, SetPageIndexStoresTheHeldIndex) {
  struct Case {
    int pages;
    int index;
    float stored;
    int result;
  };
  // In the last row the two answers part: without pages the held index is -1, which is stored,
  // while the caller gets 0.
  const Case kCases[] = {{3, 5, 2.0f, 2}, {3, -2, 0.0f, 0}, {3, 1, 1.0f, 1}, {0, 4, -1.0f, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.index << " of " << c.pages << " pages");
    QuilloraDocument document(meta500(), 1);
    for (int i = 0; i < c.pages; ++i) document.insertPage(100 + i, i);
    EXPECT_EQ(document.setPageIndex(c.index), c.result);
    EXPECT_EQ(document.pagePosition(), c.stored);
  }
}

TEST(QuilloraDocument, PageListOperationsOutOfRangeChangeNothing) {
  QuilloraDocument document(meta500(), 1);
  document.insertPage(11, 0);
  document.insertPage(13, 1);
  // Inserting before index 1 moves 13 to index 2, giving 11, 12, 13.
  document.insertPage(12, 1);
  // With three pages index 3 would still append; 4 is the first index refused.
  document.insertPage(99, 4);
  document.insertPage(99, -1);
  document.removePage(3);
  document.removePage(-1);
  EXPECT_EQ(document.replacePage(3, 99), 0);
  EXPECT_EQ(document.replacePage(-1, 99), 0);
  EXPECT_EQ(std::vector<int64_t>(document.pageIds().begin(), document.pageIds().end()),
            (std::vector<int64_t>{11, 12, 13}));

  EXPECT_EQ(document.replacePage(1, 22), 12);
  document.setPageIndex(2);
  // Leaves 22 and 13 with the position still 2.0, so the index shown is held to 1.
  document.removePage(0);
  EXPECT_EQ(document.pagePosition(), 2.0f) << "removing a page leaves the position";
  EXPECT_EQ(document.getPageIndex(), 1);
  EXPECT_EQ(std::vector<int64_t>(document.pageIds().begin(), document.pageIds().end()), (std::vector<int64_t>{22, 13}));
}

TEST(QuilloraDocument, CloneIsANewVersionOfTheSamePages) {
  QuilloraDocument document(meta500(), 9);
  document.insertPage(5, 0);
  document.setPageIndex(0);
  Ptr<QuilloraDocument> copy = document.clone();
  EXPECT_EQ(copy->id(), 0);
  copy->replacePage(0, 6);
  EXPECT_EQ(document.pageId(0), 5) << "the copy has its own list";
  ByteVector mine = bytesOf(document.toBin()), theirs = bytesOf(copy->toBin());
  // The id's low byte is byte 7 and the first page id's low byte is 40 + 7 = 47. With these two
  // evened out, equal records show that position and extent were copied as well.
  mine[7] = 0;     // the id
  theirs[47] = 5;  // the replaced page
  EXPECT_EQ(mine, theirs);
}

// Page 640 x 480.5, extra 3, margins 1, 2, 3, 4, colours white.
const ByteVector kMeta = {0x00, 0xA0,               // head
                          0x44, 0x20, 0,    0,      // page width 640
                          0x43, 0xF0, 0x40, 0,      // page height 480.5
                          0x40, 0x40, 0,    0,      // extra 3
                          0x3F, 0x80, 0,    0,      // margin left 1
                          0x40, 0,    0,    0,      // top 2
                          0x40, 0x40, 0,    0,      // right 3
                          0x40, 0x80, 0,    0,      // bottom 4
                          0,    0xFF, 0xFF, 0xFF,   // colour 1
                          0,    0xFF, 0xFF, 0xFF};  // colour 2

TEST(QuilloraMetaDocument, WritesItsRecordAndReadsItBack) {
  QuilloraMetaDocument meta(640, 480.5f, 3, 1, 2, 3, 4);
  // 640 - 1 - 3 = 636 across, and 480.5 - 2 - 4 = 474.5 down.
  EXPECT_EQ(meta.contentWidth(), 636.0f);
  EXPECT_EQ(meta.contentHeight(), 474.5f);
  EXPECT_EQ(bytesOf(meta.toBin()), kMeta);

  ByteVector coloured = kMeta;
  // Byte 30 is the top byte of the first colour, which is 0 in the default, and byte 37 the lowest
  // of the second. Changing them shows that neither end of a colour is masked off or swapped.
  coloured[30] = 0x12;  // colours as stored, all 32 bits
  coloured[37] = 0x00;
  Ptr<QuilloraMetaDocument> back = QuilloraMetaDocument::read(coloured.data(), 38);
  EXPECT_EQ(back->pageHeight(), 480.5f);
  EXPECT_EQ(back->extra(), 3.0f);
  EXPECT_EQ(back->marginBottom(), 4.0f);
  EXPECT_EQ(back->colour1(), 0x12FFFFFFu);
  EXPECT_EQ(back->colour2(), 0x00FFFF00u);
  EXPECT_EQ(bytesOf(back->toBin()), coloured);
}

TEST(QuilloraMetaDocument, ReaderRefusesDamagedRecords) {
  struct Case {
    const char* what;
    ByteVector record;
    const char* failure;
  };
  ByteVector document = kMeta, version = kMeta, otherHigh = kMeta;
  document[1] = 0xB0;
  version[1] = 0xA1;
  // Head 0x01A0 differs from a valid one only in its first byte, so a reader that looked at the
  // second byte alone would accept it.
  otherHigh[0] = 0x01;
  const Case kCases[] = {
      {"empty", {}, "bin is't MetaDocument"},
      {"a document record", document, "bin is't MetaDocument"},
      {"kind 0x10A", otherHigh, "bin is't MetaDocument"},
      {"version 1", version, "Not support bin VERSION of MetaDocument"},
      {"one byte short", ByteVector(kMeta.begin(), kMeta.end() - 1), "bin is truncated"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto size = static_cast<int32_t>(c.record.size());
    // gtest takes a null string as different from a text, so a record that reads without throwing
    // fails here too.
    EXPECT_STREQ(failureOf([&] { QuilloraMetaDocument::read(c.record.data(), size); }), c.failure);
    EXPECT_FALSE(QuilloraMetaDocument::fromBytes(c.record.data(), size));
  }
}

}  // namespace
}  // namespace document
}  // namespace quillora
