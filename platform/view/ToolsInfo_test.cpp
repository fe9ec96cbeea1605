#include "platform/view/ToolsInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ByteOrder.h"

namespace quillora {
namespace view {
namespace {

using ByteVector = std::vector<uint8_t>;
using Kind = ToolsInfo::Kind;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }
Bytes blobOf(const ByteVector& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

// A blob put together record by record: the header's state bytes and each record's
// length, kind and body as the test gives them.
class BlobBuilder {
 public:
  explicit BlobBuilder(uint8_t selected = 0) : selected_(selected) {}

  // A record of length bytes (its body filled with fill) with the header's state bytes.
  BlobBuilder& record(uint8_t kind, uint16_t length, uint8_t state0 = 0, uint8_t state1 = 0, uint8_t fill = 0x11) {
    states_.push_back(state0);
    states_.push_back(state1);
    ByteVector r(length < 3 ? 3 : length, fill);
    putUInt16BE(r.data(), 0, length);
    r[2] = kind;
    records_.insert(records_.end(), r.begin(), r.end());
    return *this;
  }
  // A whole record as given (with its state bytes).
  BlobBuilder& raw(const ByteVector& record, uint8_t state0 = 0, uint8_t state1 = 0) {
    states_.push_back(state0);
    states_.push_back(state1);
    records_.insert(records_.end(), record.begin(), record.end());
    return *this;
  }
  ByteVector bytes() const {
    ByteVector out = {static_cast<uint8_t>(states_.size() / 2), selected_};
    out.insert(out.end(), states_.begin(), states_.end());
    out.insert(out.end(), records_.begin(), records_.end());
    return out;
  }
  // The blob cut by cut bytes at its end.
  Bytes blob(size_t cut = 0) const {
    ByteVector out = bytes();
    out.resize(out.size() - cut);
    return blobOf(out);
  }

 private:
  uint8_t selected_;
  ByteVector states_;
  ByteVector records_;
};

// A pen record: kind, colours 0x01020304 + i, widths 10.5 + i.
ByteVector penRecord(uint8_t kind) {
  ByteVector r(43);
  putUInt16BE(r.data(), 0, 43);
  r[2] = kind;
  for (int i = 0; i < 4; ++i) putUInt32BE(r.data(), 3 + 4 * i, 0x01020304u + i);
  for (int i = 0; i < 6; ++i) putFloatBE(r.data(), 19 + 4 * i, 10.5f + i);
  return r;
}

// (length, kind) of each record of a blob, walked by the length fields.
std::vector<std::pair<int, int>> recordHeads(const ByteVector& blob) {
  std::vector<std::pair<int, int>> heads;
  size_t at = 2 + 2 * blob[0];
  while (at + 3 <= blob.size()) {
    const int length = getUInt16BE(blob.data(), static_cast<int32_t>(at));
    heads.emplace_back(length, blob[at + 2]);
    if (length == 0) break;
    at += length;
  }
  return heads;
}

std::vector<int> kindsOf(const ToolsInfo& tools) {
  std::vector<int> kinds;
  for (int i = 0; i < tools.count(); ++i) kinds.push_back(tools.getItem(i)->kind);
  return kinds;
}

std::vector<uint8_t> statesOf(const ToolsInfo& tools) {
  std::vector<uint8_t> states;
  for (int i = 0; i < tools.count(); ++i) {
    states.push_back(tools.getItem(i)->state[0]);
    states.push_back(tools.getItem(i)->state[1]);
  }
  return states;
}

TEST(ToolsInfoBlobTest, DefaultListIsThe221ByteBlob) {
  const ByteVector blob = bytesOf(ToolsInfo::defaultBlob());
  ASSERT_EQ(blob.size(), 221u);
  const ByteVector header = {7, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0x10, 7, 0, 0};
  EXPECT_EQ(ByteVector(blob.begin(), blob.begin() + 16), header);
  const std::vector<std::pair<int, int>> heads = {{43, 10}, {43, 11}, {43, 12}, {39, 7}, {27, 0}, {7, 2}, {3, 1}};
  EXPECT_EQ(recordHeads(blob), heads);

  // The highlighter's colours carry their alpha; the crop record its option bytes.
  const size_t highlighter = 16 + 43 + 43;
  const ByteVector colours = {0x60, 0xFF, 0xFF, 0x00, 0x60, 0xFF, 0x00, 0x00, 0x60, 0x00, 0xFF, 0x00, 0x60, 0x00, 0x00, 0xFF};
  EXPECT_EQ(ByteVector(blob.begin() + highlighter + 3, blob.begin() + highlighter + 19), colours);
  const size_t crop = 221 - 3 - 7;
  EXPECT_EQ(ByteVector(blob.begin() + crop, blob.begin() + crop + 7), (ByteVector{0, 7, 2, 0x10, 7, 0, 0}));
  // The chalk's record: colours, then the widths 0.1 ... 3.0 as big-endian floats.
  EXPECT_EQ(getUInt32BE(blob.data(), 16 + 3), 0xA09F9Fu);
  EXPECT_EQ(getFloatBE(blob.data(), 16 + 19), 0.1f);
  EXPECT_EQ(getFloatBE(blob.data(), 16 + 39), 3.0f);
  // The indicator: colours, duration 1500, widths.
  const int32_t indicator = 16 + 3 * 43;
  EXPECT_EQ(getUInt32BE(blob.data(), indicator + 3), 0x7FFFFFu);
  EXPECT_EQ(getUInt32BE(blob.data(), indicator + 7), 0xFF7FFFu);
  EXPECT_EQ(getInt32BE(blob.data(), indicator + 11), 1500);
  EXPECT_EQ(getFloatBE(blob.data(), indicator + 35), 3.0f);
  // The eraser's last width.
  EXPECT_EQ(getFloatBE(blob.data(), indicator + 39 + 23), 24.0f);
}

// Every item class with settings other than its defaults is read back as the same
// class with the same settings, and written again to the same bytes.
TEST(ToolsInfoBlobTest, EveryKindRoundTrips) {
  const uint8_t kinds[] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17};
  for (uint8_t kind : kinds) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ToolsInfo tools;
    std::unique_ptr<ToolsInfo::ToolItem> item = ToolsInfo::createDefaultItem(kind);
    ASSERT_EQ(item->kind, kind);
    if (kind != Kind::kSelect && kind != Kind::kNoAction) {
      item->state[0] = 3;
      item->state[1] = 5;
    }
    if (auto* pen = dynamic_cast<ToolsInfo::PenItem*>(item.get())) {
      for (int i = 0; i < 4; ++i) pen->colors[i] = 0x00123456u + static_cast<uint32_t>(i);
      for (int i = 0; i < 6; ++i) pen->widths[i] = 0.25f * static_cast<float>(i + 1);
    } else if (auto* indicator = dynamic_cast<ToolsInfo::IndicatorItem*>(item.get())) {
      indicator->colors[0] = 0x00ABCDEF;
      indicator->colors[1] = 0x00FEDCBA;
      indicator->duration = -7;
      indicator->widths[5] = 9.75f;
    } else if (auto* eraser = dynamic_cast<ToolsInfo::EraserItem*>(item.get())) {
      eraser->widths[0] = 33.5f;
    }
    tools.insertItem(std::move(item), 0);
    // A crop tool so that the list reads back as it was.
    if (kind != Kind::kCrop) tools.insertItem(std::make_unique<ToolsInfo::CropItem>(), 1);
    tools.setSelected(0);
    const Bytes blob = tools.serialize();

    ToolsInfo read;
    ASSERT_TRUE(read.deserialize(blob));
    EXPECT_EQ(kindsOf(read), kindsOf(tools));
    EXPECT_EQ(statesOf(read), statesOf(tools));
    EXPECT_EQ(typeid(*read.getItem(0)), typeid(*tools.getItem(0)));
    EXPECT_EQ(bytesOf(read.serialize()), bytesOf(blob));
  }
}

TEST(ToolsInfoBlobTest, KindsWithoutAClassReadAsPlainPens) {
  for (uint8_t kind : {3, 4, 5, 6, 15, 18, 255}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ToolsInfo tools;
    ASSERT_TRUE(tools.deserialize(BlobBuilder().raw(penRecord(kind), 2, 4).blob()));
    ASSERT_EQ(tools.count(), 2);
    auto* pen = dynamic_cast<ToolsInfo::UnknownPenItem*>(tools.getItem(0));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->kind, 9);
    EXPECT_EQ(pen->colors[3], 0x01020307u);
    EXPECT_EQ(pen->widths[5], 15.5f);
    EXPECT_EQ(pen->state[1], 4);
    const ByteVector written = bytesOf(tools.serialize());
    EXPECT_EQ(ByteVector(written.begin() + 6, written.begin() + 6 + 43), penRecord(9));
  }
}

TEST(ToolsInfoBlobTest, ListWithoutCropGainsOneAtTheEnd) {
  struct Case {
    const char* what;
    ByteVector blob;
    std::vector<int> kinds;
    int selected;
  };
  const Case cases[] = {
      {"no tools", {0, 0}, {2}, 0},
      {"pens only", BlobBuilder(1).raw(penRecord(10)).raw(penRecord(11)).bytes(), {10, 11, 2}, 1},
      {"a crop already", BlobBuilder().record(2, 7, 1, 2).record(1, 3).bytes(), {2, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolsInfo tools;
    ASSERT_TRUE(tools.deserialize(blobOf(c.blob)));
    EXPECT_EQ(kindsOf(tools), c.kinds);
    EXPECT_EQ(tools.selected(), c.selected);
  }
  ToolsInfo appended;
  ASSERT_TRUE(appended.deserialize(blobOf({0, 0})));
  EXPECT_EQ(statesOf(appended), (std::vector<uint8_t>{16, 7}));
}

TEST(ToolsInfoBlobTest, CropTakesItsOptionsFromTheHeaderAndSelectKeepsZeros) {
  ToolsInfo tools;
  ASSERT_TRUE(tools.deserialize(BlobBuilder().record(2, 7, 40, 41, 0x99).record(1, 3, 5, 6).record(8, 3, 7, 8).blob()));
  EXPECT_EQ(statesOf(tools), (std::vector<uint8_t>{40, 41, 0, 0, 0, 0}));
}

TEST(ToolsInfoBlobTest, ItemsAlreadyListedStay) {
  ToolsInfo tools;
  tools.insertItem(std::make_unique<ToolsInfo::ChalkItem>(), 0);
  ASSERT_TRUE(tools.deserialize(BlobBuilder(3).record(1, 3).blob()));
  EXPECT_EQ(kindsOf(tools), (std::vector<int>{10, 1, 2}));
  EXPECT_EQ(tools.selected(), 3);
}

// A record whose length does not cover its kind's data gives that kind's default
// item, with its default slots rather than the header's, and reading goes on at the
// record its length leads to.
TEST(ToolsInfoBlobTest, RecordTooShortForItsKindGivesTheDefaultItem) {
  struct Case {
    uint8_t kind;
    uint16_t length;  // one short of the kind's data
    std::vector<uint8_t> defaultStates;
  };
  const Case cases[] = {
      {0, 26, {0, 3}},  {7, 38, {0, 2}},  {9, 42, {0, 1}},  {10, 42, {0, 1}},  {12, 3, {0, 2}},
      {13, 20, {0, 2}}, {14, 42, {0, 3}}, {16, 42, {0, 1}}, {17, 42, {0, 1}},  {15, 42, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ToolsInfo tools;
    ASSERT_TRUE(tools.deserialize(BlobBuilder().record(c.kind, c.length, 3, 5, 0x7F).raw(penRecord(11), 1, 2).blob()));
    ASSERT_EQ(kindsOf(tools).size(), 3u);
    const std::unique_ptr<ToolsInfo::ToolItem> expected = ToolsInfo::createDefaultItem(c.kind);
    EXPECT_EQ(tools.getItem(0)->kind, expected->kind);
    EXPECT_EQ(std::vector<uint8_t>(tools.getItem(0)->state, tools.getItem(0)->state + 2), c.defaultStates);
    // Default settings, not the 0x7F bytes of the record: the written record is the
    // default item's.
    {
      CMemFile a, b;
      tools.getItem(0)->write(a);
      expected->write(b);
      ASSERT_EQ(a.GetLength(), b.GetLength());
      EXPECT_EQ(std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetLength())), 0);
    }
    // The marker pen after it is read in full.
    auto* marker = dynamic_cast<ToolsInfo::MarkerPenItem*>(tools.getItem(1));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->colors[0], 0x01020304u);
    EXPECT_EQ(marker->state[1], 2);
  }
}

// Lengths that lead nowhere or outside the blob: no read leaves the blob, and a length
// of 0 does not re-read the same record.
TEST(ToolsInfoBlobTest, BrokenLengthsEndTheReading) {
  struct Case {
    const char* what;
    Bytes blob;
    std::vector<int> kinds;  // the crop appended where none was read
  };
  const BlobBuilder twoPens = BlobBuilder().raw(penRecord(11), 1, 2).raw(penRecord(10), 1, 2);
  const Case cases[] = {
      {"length 0 ends, no item for it", BlobBuilder().record(11, 0).raw(penRecord(10)).blob(), {2}},
      {"length 2 ends", BlobBuilder().raw(penRecord(10)).record(11, 2).raw(penRecord(10)).blob(), {10, 2}},
      {"second pen cut: its default, then the end", twoPens.blob(1), {11, 10, 2}},
      {"length and kind of the second past the end", twoPens.blob(41), {11, 2}},
      {"only the first length byte of the second", twoPens.blob(42), {11, 2}},
      {"records missing: a bare header", twoPens.blob(86), {2}},
      {"length past the end on a crop: default crop", BlobBuilder().record(2, 9, 1, 2).blob(2), {2}},
      {"a long record is skipped whole", BlobBuilder().record(11, 60).raw(penRecord(10)).blob(), {11, 10, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolsInfo tools;
    ASSERT_TRUE(tools.deserialize(c.blob));
    EXPECT_EQ(kindsOf(tools), c.kinds);
  }

  // The cut pen is the default chalk, with the default slots.
  ToolsInfo cut;
  ASSERT_TRUE(cut.deserialize(twoPens.blob(1)));
  auto* chalk = dynamic_cast<ToolsInfo::ChalkItem*>(cut.getItem(1));
  ASSERT_NE(chalk, nullptr);
  EXPECT_EQ(chalk->colors[0], 0xA09F9Fu);
  EXPECT_EQ(chalk->state[1], 1);
  // The crop that ran past the end keeps its default options.
  ToolsInfo crop;
  ASSERT_TRUE(crop.deserialize(BlobBuilder().record(2, 9, 1, 2).blob(2)));
  EXPECT_EQ(statesOf(crop), (std::vector<uint8_t>{16, 7}));
}

TEST(ToolsInfoBlobTest, BlobShorterThanItsHeaderIsRefused) {
  for (const ByteVector& bytes : {ByteVector{}, ByteVector{0}, ByteVector{1, 0}, ByteVector{2, 0, 1, 2, 3}}) {
    ToolsInfo tools;
    tools.setSelected(4);
    EXPECT_FALSE(tools.deserialize(blobOf(bytes)));
    EXPECT_EQ(tools.count(), 0);
    EXPECT_EQ(tools.selected(), 4);
  }
}

// N is one byte: a longer list writes its first 255 tools, and the blob stays readable.
TEST(ToolsInfoBlobTest, AListOfMoreThan255ToolsWritesTheFirst255) {
  ToolsInfo tools;
  for (int i = 0; i < 256; ++i) tools.insertItem(std::make_unique<ToolsInfo::SelectItem>(), i);
  tools.insertItem(std::make_unique<ToolsInfo::CropItem>(), 0);
  const ByteVector blob = bytesOf(tools.serialize());
  EXPECT_EQ(blob[0], 255);
  EXPECT_EQ(blob.size(), 2u + 2 * 255 + 7 + 254 * 3);
  ToolsInfo read;
  ASSERT_TRUE(read.deserialize(blobOf(blob)));
  EXPECT_EQ(read.count(), 255);
}

TEST(ToolsInfoListTest, InsertClampsTheIndexAndSelectsIt) {
  struct Case {
    int index;
    int used;
  };
  for (const Case& c : {Case{-5, 0}, Case{1, 1}, Case{2, 2}, Case{99, 2}}) {
    SCOPED_TRACE(c.index);
    ToolsInfo tools;
    tools.insertItem(std::make_unique<ToolsInfo::ChalkItem>(), 0);
    tools.insertItem(std::make_unique<ToolsInfo::EraserItem>(), 1);
    tools.insertItem(std::make_unique<ToolsInfo::SelectItem>(), c.index);
    EXPECT_EQ(tools.selected(), c.used);
    EXPECT_EQ(tools.getItem(c.used)->kind, 1);
  }
}

TEST(ToolsInfoListTest, RemoveHandsTheItemOverAndKeepsSelected) {
  ToolsInfo tools = ToolsInfo::createDefault();
  tools.setSelected(1);
  std::unique_ptr<ToolsInfo::ToolItem> marker = tools.removeItem(1);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->kind, 11);
  EXPECT_EQ(tools.count(), 6);
  // The same number now names the highlighter.
  EXPECT_EQ(tools.selected(), 1);
  EXPECT_EQ(tools.getItem(1)->kind, 12);

  for (int index : {-1, 6, 1000}) {
    EXPECT_EQ(tools.removeItem(index), nullptr);
    EXPECT_EQ(tools.getItem(index), nullptr);
  }
  EXPECT_EQ(tools.count(), 6);
}

TEST(ToolsInfoListTest, TruncateToHeader) {
  struct Case {
    ByteVector blob;
    bool ok;
    ByteVector after;
  };
  const Case cases[] = {
      {{}, false, {}},
      {{2, 0, 1}, false, {2, 0, 1}},
      {{0, 3}, true, {0, 3}},
      {{1, 0, 4, 5}, true, {1, 0, 4, 5}},
      {{1, 0, 4, 5, 0, 3, 1}, true, {1, 0, 4, 5}},
  };
  for (const Case& c : cases) {
    Bytes blob = blobOf(c.blob);
    EXPECT_EQ(ToolsInfo::truncateToHeader(blob), c.ok);
    EXPECT_EQ(bytesOf(blob), c.after);
  }
}

TEST(ToolsInfoListTest, CountRecordsWalksAsTheReaderDoes) {
  struct Case {
    const char* what;
    ByteVector records;
    int count;
  };
  const ByteVector defaults = bytesOf(ToolsInfo::defaultBlob());
  const Case cases[] = {
      {"default records", ByteVector(defaults.begin() + 16, defaults.end()), 7},
      {"none", {}, 0},
      {"a cut record counts", {0, 7, 2, 16}, 1},
      {"length 0 ends", {0, 3, 1, 0, 0, 1}, 1},
      {"a length byte alone", {0, 3, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToolsInfo::countRecords(c.records.data(), static_cast<int32_t>(c.records.size())), c.count);
  }
}

}  // namespace
}  // namespace view
}  // namespace quillora
