// What the memory store adds to the protocol: its first version, how long it keeps
// pages, the resources it keeps, its brief pages and the order in which it resolves the
// ids of arriving records.
#include "platform/dataspace/StorageMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace dataspace {
namespace {

using bitmap::testsupport::TraceRecorder;
using document::QuilloraBitmapObject;
using document::QuilloraBriefPage;
using document::QuilloraPage;
using namespace testsupport;
using Lines = std::vector<std::string>;

// Tests talk to the store through records and read what it answers. send() gives the replies as
// text and sendForBytes() as raw records; both empty the shared recorder, so replies left over
// from an earlier direct sendRecord() would show up in the next result.
class StorageMemoryTest : public ::testing::Test {
 protected:
  Ptr<StorageMemory> make(int32_t pageCount, int32_t pageIndex = 0) {
    Ptr<StorageMemory> store = new StorageMemory(&user_, 400, 300, 0, 0, 0, 0, 0, pageCount, pageIndex);
    store->SetNotify(&replies_);
    // Attaching a listener is itself answered with a LastId reply. It is dropped here so that a
    // test's first send returns its own replies only.
    replies_.take();
    return store;
  }
  Lines send(StorageMemory& store, const ByteVector& record) {
    sendRecord(store, record);
    return describe(replies_.take());
  }
  std::vector<ByteVector> sendForBytes(StorageMemory& store, const ByteVector& record) {
    sendRecord(store, record);
    return replies_.take();
  }

  // The stores get plain pointers to these two. Each store is a local of its test body, so it lets
  // go before the fixture's members are destroyed.
  RecordingUserInfo user_;
  ReplyRecorder replies_;
};

TEST_F(StorageMemoryTest, AStoreStartsWithOneVersionOfItsPages) {
  struct Case {
    int32_t pageCount, pageIndex;
    const char* version;
    const char* lastId;
  };
  // Counts of 0 and -4 still give one page, id 2. With three pages, index 7 is held to 2 and index
  // -2 to 0.
  const Case kCases[] = {
      {3, 0, "Document 1 [2 3 4] at 0 to 400", "LastId 4"}, {1, 0, "Document 1 [2] at 0 to 400", "LastId 2"},
      {0, 0, "Document 1 [2] at 0 to 400", "LastId 2"},     {-4, 0, "Document 1 [2] at 0 to 400", "LastId 2"},
      {3, 2, "Document 1 [2 3 4] at 2 to 400", "LastId 4"}, {3, 7, "Document 1 [2 3 4] at 2 to 400", "LastId 4"},
      {3, -2, "Document 1 [2 3 4] at 0 to 400", "LastId 4"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.pageCount) + " pages, index " + std::to_string(c.pageIndex));
    Ptr<StorageMemory> store = new StorageMemory(&user_, 400, 300, 0, 0, 0, 0, 0, c.pageCount, c.pageIndex);
    store->SetNotify(&replies_);
    // Version 1 takes the first id and the pages the next ones, so three pages end at id 4.
    EXPECT_EQ(describe(replies_.take()), Lines{c.lastId});
    EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", "History 0 of [1]", c.version}));
  }
}

TEST_F(StorageMemoryTest, PagesHaveTheContentSize) {
  Ptr<StorageMemory> store = new StorageMemory(&user_, 500, 400, 7, 10, 20, 30, 40, 3, 0);
  store->SetNotify(&replies_);
  replies_.take();
  // Index 2 is the third page, and ids start at 2, hence page 4.
  const std::vector<ByteVector> replies = sendForBytes(*store, commandWithInt(0xF22, 2));
  ASSERT_EQ(replies.size(), 1u);
  Ptr<QuilloraPage> page = QuilloraPage::read(replies[0].data(), static_cast<int32_t>(replies[0].size()), nullptr);
  EXPECT_EQ(page->id(), 4);
  // Margins are taken off both sides: 500 - 10 - 30 = 460 wide and 400 - 20 - 40 = 340 high.
  EXPECT_EQ(page->width(), 460.0f);
  EXPECT_EQ(page->height(), 340.0f);
  EXPECT_EQ(page->count(), 0);
}

TEST_F(StorageMemoryTest, APageGoesWithTheLastVersionThatListsIt) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  Ptr<StorageMemory> store = make(2);
  // Version 5 lists page 2 alone, so page 3 now hangs on version 1 only.
  EXPECT_EQ(send(*store, documentRecord(5, {2})), Lines{"History 1 of [1 5]"});
  // The request builds page 3 but adds no reference, so its count is still the 1 that version 1
  // holds.
  EXPECT_EQ(send(*store, askBriefPage(3, 200)), Lines{"BriefPage 3"}) << "version 1 still lists page 3";
  // Version 1 leaves the history here, and its release takes page 3 from 1 to 0.
  EXPECT_EQ(send(*store, command(0xF0B)), Lines{"History 0 of [5]"});
  TraceRecorder trace;
  // Neither request is answered any more; each leaves one trace, from the brief page path and the
  // page path in turn.
  EXPECT_EQ(send(*store, askBriefPage(3, 200)), Lines{});
  EXPECT_EQ(send(*store, commandWithId(0xF23, 3)), Lines{});
  EXPECT_EQ(trace.take(), (Lines{"E QX: Storage_GetBriefPage(3) -> null", "E QX: Storage_GetPage(3) -> null"}));
}

// A PDF's note of a page per PDF page: every page, asked for in any way, is the empty page
// of the content size that the first version lists, and a commit on one page keeps
// the others whole while versions come and go.
TEST_F(StorageMemoryTest, EveryPageOfAManyPageNoteIsThereWhenAsked) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  constexpr int32_t kPages = 10000;
  Ptr<StorageMemory> store = make(kPages, 3);
  std::vector<int64_t> pages;
  // Slot p holds id 2 + p, so slot 399 is page 401 and the last slot is page 10001.
  for (int32_t p = 0; p < kPages; ++p) pages.push_back(2 + p);
  const Lines opened = send(*store, command(0xF1F));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2].substr(0, 16), "Document 1 [2 3 ");
  // Three ways of asking follow: by index, by id for a brief page, and by index for a copy. Each
  // has to build a page that was only counted until then.
  EXPECT_EQ(send(*store, commandWithInt(0xF22, 399)), Lines{"Page 401 []"});
  EXPECT_EQ(send(*store, askBriefPage(9000, 200)), Lines{"BriefPage 9000"});
  Ptr<QuilloraPage> copy = store->getPageCopy(kPages - 1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->count(), 0);
  EXPECT_EQ(copy->width(), 400);
  EXPECT_EQ(copy->height(), 300);

  // A stroke on page 400, then eleven more versions: the first one leaves the history.
  int64_t next = 2 + kPages;
  // The new object is 10002, its page 10003 and the version 10004. Page 10003 takes the slot of
  // page 401, which later versions no longer list.
  send(*store, objectRecord(0x150, next));
  send(*store, pageRecord(next + 1, {next}));
  pages[399] = next + 1;
  EXPECT_EQ(send(*store, documentRecord(next + 2, pages, 399)).back().substr(0, 12), "History 1 of");
  next += 3;
  for (int i = 0; i < 11; ++i) send(*store, documentRecord(next++, pages, 399));
  EXPECT_EQ(store->getPageCopy(399)->count(), 1);
  // The first page, both neighbours of the edited one and the last page, all still listed by the
  // later versions though the first version has gone.
  for (int32_t p : {0, 398, 400, kPages - 1}) {
    Ptr<QuilloraPage> page = store->getPageCopy(p);
    ASSERT_TRUE(page) << p;
    EXPECT_EQ(page->count(), 0) << p;
  }
  EXPECT_EQ(send(*store, commandWithInt(0xF22, kPages - 1)), Lines{"Page " + std::to_string(1 + kPages) + " []"})
      << "later versions keep the pages the first one listed";
  // A page no version lists any more is gone, made or not.
  pages[kPages - 1] = pages[0];
  // The last slot now repeats page 2, so page 10001 is in no new version. The ten further versions
  // push out the older ones that still list it.
  send(*store, documentRecord(next++, pages, 0));
  for (int i = 0; i < 10; ++i) send(*store, documentRecord(next++, pages, 0));
  TraceRecorder trace;
  EXPECT_EQ(send(*store, askBriefPage(1 + kPages, 200)), Lines{});
  // Page 401 lost its slot at the earlier commit and went with the first version.
  EXPECT_EQ(send(*store, askBriefPage(401, 200)), Lines{});
  EXPECT_EQ(trace.take(), (Lines{"E QX: Storage_GetBriefPage(" + std::to_string(1 + kPages) + ") -> null",
                                 "E QX: Storage_GetBriefPage(401) -> null"}));
  // Page 2 is listed twice by each of these versions, and its count still comes out right as they
  // leave.
  EXPECT_EQ(send(*store, askBriefPage(2, 200)), Lines{"BriefPage 2"});
}

TEST_F(StorageMemoryTest, ResourcesOfAnyKindAreKeptAsTheyCame) {
  Ptr<StorageMemory> store = make(1);
  const ByteVector picture = resourceRecord(0x301, 5, {0x89, 'P', 'N', 'G'});
  const ByteVector nothing = resourceRecord(0x300, 6);
  const ByteVector unknown = resourceRecord(0x3FF, 50, {1, 2});
  TraceRecorder trace;
  send(*store, picture);
  // Kind 0x301 is the one that passes without a trace.
  EXPECT_EQ(trace.take(), Lines{});
  send(*store, nothing);
  send(*store, unknown);
  // One trace for each of the other two kinds; the replies below show that both were kept all the
  // same.
  EXPECT_EQ(trace.take(),
            (Lines{"E QX: Unkown Type Resource on ServerStorage", "E QX: Unkown Type Resource on ServerStorage"}));

  // The object claims all three resources. From here on they are found through the object in its
  // page and not in the pending list.
  send(*store, objectRecord(0x150, 7, {5, 6, 50}));
  send(*store, pageRecord(8, {7}));
  send(*store, documentRecord(9, {8}));
  // Sent without send(), so the three replies gather in the recorder and are compared together, in
  // order.
  for (const ByteVector& r : {picture, nothing, unknown}) sendRecord(*store, commandWithId(0xF26, idOf(r)));
  EXPECT_EQ(replies_.take(), (std::vector<ByteVector>{picture, nothing, unknown}));
  store->SetNotify(&replies_);
  // The highest id seen, not the latest: the last record to arrive was version 9, while the
  // unknown resource has id 50.
  EXPECT_EQ(describe(replies_.take()), Lines{"LastId 50"});
}

// A 20 x 22 picture: a warm gradient with a dark frame.
Ptr<document::QuilloraResourceBitmap> sunset(int64_t id) {
  return document::testsupport::picture(20, 22, [](int u, int v) {
    if (u == 0 || v == 0 || u == 19 || v == 21) return 0xFF302020u;
    // The channels stay within a byte inside the frame, so none spills into the next: red falls to
    // 255 - 80 = 175 and green rises to 60 + 160 = 220 at v = 20, blue reaches 40 + 108 = 148 at u
    // = 18.
    return 0xFF000000u | uint32_t(255 - v * 4) << 16 | uint32_t(60 + v * 8) << 8 | uint32_t(40 + u * 6);
  }, id);
}

// A 10 x 10 chequered picture.
Ptr<document::QuilloraResourceBitmap> chequers(int64_t id) {
  return document::testsupport::picture(10, 10, [](int u, int v) {
    // Halving the coordinates makes squares of 2 x 2 pixels: (0, 0) sums to 0 and is light, (2, 0)
    // sums to 1 and is blue.
    return ((u / 2 + v / 2) % 2) ? 0xFF2060C0u : 0xFFF0F0F0u;
  }, id);
}

TEST_F(StorageMemoryTest, BriefPagesAreRenderedOnEveryRequest) {
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  Ptr<StorageMemory> store = make(1);
  // On the 400 x 300 page: the sunset 160 x 176 around (120, 150), the chequers turned
  // by 45 degrees around (300, 150), and a pen stroke that no reader here takes.
  Ptr<document::QuilloraResourceBitmap> one = sunset(3), two = chequers(4);
  Ptr<QuilloraBitmapObject> first = QuilloraBitmapObject::create(one, 0, 8, 0, 120, 150);
  Ptr<QuilloraBitmapObject> second = QuilloraBitmapObject::create(two, 0, 6, 6, 300, 150);
  first->setId(5);
  second->setId(6);
  // Resources go before the objects that use them, since an object's resource ids are looked up
  // when its record arrives. For the same reason the page follows its objects and the version
  // follows its page.
  for (const Bytes& r : {one->toBin(), two->toBin(), first->toBin(), second->toBin()}) send(*store, bytesOf(r));
  send(*store, objectRecord(0x201, 7, {}, {1, 2, 3}));
  send(*store, pageRecord(8, {5, 6, 7}));
  send(*store, documentRecord(9, {8}));

  TraceRecorder trace;
  const std::vector<ByteVector> a = sendForBytes(*store, askBriefPage(8, 200));
  const std::vector<ByteVector> b = sendForBytes(*store, askBriefPage(8, 200));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a, b) << "rendered twice alike";
  EXPECT_EQ(trace.take(), Lines{}) << "the stroke nothing reads draws as nothing, and the page goes on";

  Ptr<QuilloraBriefPage> brief = QuilloraBriefPage::read(a[0].data(), static_cast<int32_t>(a[0].size()));
  EXPECT_EQ(brief->id(), 8);
  EXPECT_EQ(brief->size(), 200);
  ASSERT_TRUE(brief->thumbnail());
  // The size is the thumbnail's width: the 400 x 300 page is halved to 200 x 150, and so are the
  // positions checked below.
  EXPECT_EQ(brief->thumbnail()->width(), 200);
  EXPECT_EQ(brief->thumbnail()->height(), 150);
  // Column 60 of row 75 is the point (120, 150) of the page, the centre of the sunset.
  EXPECT_EQ(brief->thumbnail()->row(75)[60] >> 24, 0xFFu) << "the sunset";
  // Column 150 of row 75 is the point (300, 150), the centre of the chequers.
  EXPECT_EQ(brief->thumbnail()->row(75)[150] >> 24, 0xFFu) << "the chequers";
  // This pixel is (396, 4) on the page, away from both pictures, and stays fully transparent.
  EXPECT_EQ(brief->thumbnail()->row(2)[198], 0u) << "nothing in the corner";
  // For a person to look at: the thumbnail as the store sent it.
  if (FILE* f = std::fopen("storage_memory_brief_page.png", "wb")) {
    // The image data follows the record's fixed part, which is skipped.
    std::fwrite(a[0].data() + QuilloraBriefPage::kRecordFixedSize, 1, a[0].size() - QuilloraBriefPage::kRecordFixedSize, f);
    std::fclose(f);
  }

  const std::vector<ByteVector> small = sendForBytes(*store, askBriefPage(8, 100));
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0], a[0]) << "a size under 200 is made at 200";
  trace.take();
  EXPECT_EQ(send(*store, askBriefPage(99, 200)), Lines{});
  EXPECT_EQ(send(*store, askBriefPage(0, 200)), Lines{});
  // Storage_GetBriefPage would have traced id 0 as well, so that request ends before reaching it.
  EXPECT_EQ(trace.take(), Lines{"E QX: Storage_GetBriefPage(99) -> null"});
}

TEST_F(StorageMemoryTest, ObjectsAreTakenFromPendingThenPendingPagesThenTheOpenPage) {
  Ptr<StorageMemory> store = make(1);
  // Every copy has id 3; the mark in its body tells which of them a page received.
  const auto object3 = [](uint8_t mark) { return objectRecord(0x201, 3, {}, {mark}); };
  send(*store, object3('A'));
  send(*store, pageRecord(4, {3}));
  send(*store, documentRecord(5, {4}));

  // Pending objects before the open page's, the last of them first.
  send(*store, object3('B'));
  send(*store, object3('C'));
  send(*store, pageRecord(6, {3}));
  send(*store, documentRecord(7, {6}));
  // Page 6 took C, the later of the two pending copies.
  EXPECT_EQ(sendForBytes(*store, commandWithId(0xF25, 3)), std::vector<ByteVector>{object3('C')});

  // A pending page's objects before the open page's.
  send(*store, object3('D'));
  send(*store, pageRecord(8, {3}));
  // Page 8 has already taken D out of the pending objects, so page 9 can find it only in page 8,
  // which no version lists yet.
  send(*store, pageRecord(9, {3}));
  send(*store, documentRecord(10, {9}));
  // This also shows that B is no longer pending, because a pending object would have been found
  // before page 8's.
  EXPECT_EQ(sendForBytes(*store, commandWithId(0xF25, 3)), std::vector<ByteVector>{object3('D')});

  // Then the open page's.
  send(*store, commandWithInt(0xF22, 0));  // the pending page 8 goes
  TraceRecorder trace;
  send(*store, pageRecord(11, {3}));
  send(*store, documentRecord(12, {11}));
  // Page 11 got D from page 9, the open page when its record came.
  EXPECT_EQ(sendForBytes(*store, commandWithId(0xF25, 3)), std::vector<ByteVector>{object3('D')});
  EXPECT_EQ(trace.take(), Lines{});
}

TEST_F(StorageMemoryTest, ResourcesAreSearchedInTheirOrder) {
  Ptr<StorageMemory> store = make(1);
  // Again a single id with a mark, here to tell which copy of resource 20 the lookup chose.
  const auto resource20 = [](uint8_t mark) { return resourceRecord(0x301, 20, {mark}); };
  // The lookup under test happens when the object record arrives; the page and version records
  // then make the outcome visible on the open page.
  const auto commitObject = [&](int64_t object, int64_t page, int64_t version) {
    send(*store, objectRecord(0x150, object, {20}));
    send(*store, pageRecord(page, {object}));
    send(*store, documentRecord(version, {page}));
  };
  const auto resourceOfOpenPage = [&] { return sendForBytes(*store, commandWithId(0xF26, 20)); };

  send(*store, resource20(1));
  commitObject(21, 22, 23);
  EXPECT_EQ(resourceOfOpenPage(), std::vector<ByteVector>{resource20(1)});

  // A pending resource before the open page's.
  send(*store, resource20(2));
  commitObject(24, 25, 26);
  // Copy 1 is on the open page 22 at this moment, yet the pending copy 2 is preferred.
  EXPECT_EQ(resourceOfOpenPage(), std::vector<ByteVector>{resource20(2)});

  // A pending object's resource before the open page's.
  send(*store, resource20(3));
  // Object 27 takes copy 3 from the pending resources and is itself listed by no page, so object
  // 28 can reach that copy only through it.
  send(*store, objectRecord(0x150, 27, {20}));
  commitObject(28, 29, 30);
  EXPECT_EQ(resourceOfOpenPage(), std::vector<ByteVector>{resource20(3)});

  // The open page's before the other pages' (page 22 comes first in the map's order).
  commitObject(31, 32, 33);
  // Nothing new was sent, so object 31 takes copy 3 from page 29, although pages 22 and 25 carry
  // copies 1 and 2.
  EXPECT_EQ(resourceOfOpenPage(), std::vector<ByteVector>{resource20(3)});

  // Then every held page, in the map's order: page 22 is the first that carries 20.
  send(*store, pageRecord(34, {}));
  send(*store, documentRecord(35, {34}));
  commitObject(36, 37, 38);
  EXPECT_EQ(resourceOfOpenPage(), std::vector<ByteVector>{resource20(1)});

  TraceRecorder trace;
  // The object record alone brings the trace, with no page or version sent: resources are resolved
  // as soon as an object arrives.
  send(*store, objectRecord(0x150, 39, {99}));
  EXPECT_EQ(trace.take(), Lines{"E QX: Can't find Resource (99) !!!"});
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
