// The store protocol, driven as an editor drives it: records in as bytes, the replies
// kept as bytes. The store under test is the memory store, with its hooks noted where a
// test pins what the protocol asks of a concrete store.
#include "platform/dataspace/Storage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/StorageMemory.h"

namespace quillora {
namespace dataspace {
namespace {

using bitmap::testsupport::TraceRecorder;
using document::QuilloraDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using namespace testsupport;
using Lines = std::vector<std::string>;

// The expected strings spell this value out, as in "0x201 3 (14 bytes)", so a change here must be
// made there too.
constexpr uint16_t kPenKind = 0x201;

// The memory store with the hooks that a disk store turns into file work noted as
// "saveDocument 5", "prepareCommit 5", "deleteDocument 1", "releasePage 2", "releaseObject 3",
// "releaseResource 4", "saveHistory".
class NotingStore : public StorageMemory {
 public:
  // Only the page count and the side margins vary between tests. The fixed 400 and 300 come back
  // in the replies as "Meta 400x300", and the margins narrow the reported width: 10 and 20 leave
  // 400 - 10 - 20 = 370.
  NotingStore(UserInfo* user, int32_t pageCount, float marginLeft = 0, float marginRight = 0)
      : StorageMemory(user, 400, 300, 0, marginLeft, 0, marginRight, 0, pageCount, 0) {}

  // Hands over the noted calls and starts a new list, so each call yields only what happened since
  // the one before. Tests also call it with the result ignored, to drop the calls their setup
  // caused.
  Lines take() {
    Lines out;
    out.swap(calls_);
    return out;
  }

  // As a store that read its history from a file: versions and index taken as read.
  void loadHistory(const std::vector<ByteVector>& versions, int32_t index) {
    // Only the versions and the index are replaced. The page index and the last id are carried
    // over from the store's present state, so a version the store has to make itself gets the id
    // after that last id.
    CArray<Ptr<QuilloraDocument>> read;
    for (const ByteVector& v : versions) read.Add(QuilloraDocument::read(v.data(), static_cast<int32_t>(v.size())));
    const HistoryState now = historyState();
    startHistory(std::move(read), index, now.pageIndex, now.lastId);
  }

  // Set to refuse commits at either hook, as a store that cannot write them does.
  bool refuseSave = false;
  // Takes effect only once the save hook has accepted the version, so a refusal here still leaves
  // both "saveDocument" and "prepareCommit" in the notes.
  bool refusePrepare = false;

 protected:
  // The call is noted before the answer is given, so a refused save still shows up in the list.
  bool Storage_SaveDocument(int64_t id, const uint8_t*, int32_t, int32_t) override {
    note("saveDocument", id);
    return !refuseSave;
  }
  bool Storage_PrepareCommit(const QuilloraDocument& version, const HistoryState&) override {
    note("prepareCommit", version.id());
    return !refusePrepare;
  }
  // The id is read and noted before the base class deals with the version. Unlike the object,
  // resource and history hooks below, this one and the page hook pass the call on to the memory
  // store.
  void Storage_DeleteDocument(QuilloraDocument* version) override {
    note("deleteDocument", version->id());
    StorageMemory::Storage_DeleteDocument(version);
  }
  void Storage_ReleasePage(int64_t id) override {
    note("releasePage", id);
    StorageMemory::Storage_ReleasePage(id);
  }
  void Storage_ReleaseObject(QuilloraObject* object) override { note("releaseObject", object->id()); }
  void Storage_ReleaseResource(int64_t id) override { note("releaseResource", id); }
  void Storage_SaveHistory() override { calls_.push_back("saveHistory"); }

 private:
  void note(const char* what, int64_t id) { calls_.push_back(std::string(what) + " " + std::to_string(id)); }

  // Kept in the order the store made the calls. Most tests compare the whole list, so a changed
  // order of hooks fails them just as a missing call does.
  Lines calls_;
};

// Fixture that sends records to a store and returns the replies as readable lines. Ids in the
// tests continue from the store's last id: with one page that is 2, so the first edit uses 3 and
// up.
class StorageTest : public ::testing::Test {
 protected:
  // A store of one page: version 1 lists page 2; the last id is 2.
  StorageTest() : store_(new NotingStore(&user_, 1)) {}

  // Drops the last-id reply that attaching causes, so the first send returns only the answer to
  // its own record. The noted hook calls are left alone.
  void attach(NotingStore& store) {
    store.SetNotify(&replies_);
    replies_.take();
  }
  Lines send(const ByteVector& record) { return send(*store_, record); }
  // Returns every reply since the recorder was last emptied, not just those to this record. A test
  // that calls sendRecord directly has to take its replies before it uses send again.
  Lines send(NotingStore& store, const ByteVector& record) {
    sendRecord(store, record, 3);
    return describe(replies_.take());
  }
  // An edit as the editor sends it: the new objects, the page listing them, the version
  // listing the pages. The replies.
  Lines commit(NotingStore& store, const std::vector<int64_t>& newObjects, int64_t pageId,
               const std::vector<int64_t>& pageObjects, int64_t versionId, const std::vector<int64_t>& pages,
               float position = 0) {
    // The order matters: a page naming an object that is not there is traced as an error, and a
    // document naming a page the store does not hold is refused. Only the replies to the document
    // are returned; those to the objects and the page are discarded.
    for (int64_t id : newObjects) send(store, objectRecord(kPenKind, id));
    send(store, pageRecord(pageId, pageObjects));
    return send(store, documentRecord(versionId, pages, position));
  }
  // The edit of the one-page fixture: a new page in place of the last one.
  Lines commitPage(int64_t pageId, int64_t versionId) { return commit(*store_, {}, pageId, {}, versionId, {pageId}); }

  RecordingUserInfo user_;
  ReplyRecorder replies_;
  // Declared last, so it is built after the user info it receives and lets go of the store before
  // the user info and the reply recorder are destroyed. The store holds plain pointers to both.
  Ptr<NotingStore> store_;
};

TEST_F(StorageTest, AttachingSendsTheLastIdAndOnlyTheAttachedListenerIsRemoved) {
  EXPECT_FALSE(store_->HasNotify());
  store_->SetNotify(&replies_);
  EXPECT_TRUE(store_->HasNotify());
  // Two bytes of kind, 0x0010, then the id in six bytes, highest first.
  EXPECT_EQ(replies_.take(), (std::vector<ByteVector>{{0x00, 0x10, 0, 0, 0, 0, 0, 2}}));

  ReplyRecorder other;
  store_->RemoveNotify(&other);
  EXPECT_TRUE(store_->HasNotify()) << "another listener stays";
  EXPECT_EQ(send(command(0xF0B)), Lines{"History 0 of [1]"});

  store_->RemoveNotify(&replies_);
  EXPECT_FALSE(store_->HasNotify());
  EXPECT_EQ(send(command(0xF0B)), Lines{}) << "nothing reaches a removed listener";
}

TEST_F(StorageTest, AnEditBecomesTheCurrentVersion) {
  attach(*store_);
  EXPECT_EQ(commit(*store_, {3}, 4, {3}, 5, {4}), Lines{"History 1 of [1 5]"});
  // The two hooks that can refuse a commit come first; the history is saved only after both have
  // accepted it.
  EXPECT_EQ(store_->take(), (Lines{"saveDocument 5", "prepareCommit 5", "saveHistory"}));

  // The committed version's page is the open one; its object is there.
  EXPECT_EQ(send(commandWithId(0xF23, 4)), Lines{"Page 4 [3]"});
  // 14 bytes is an object record with no resources and no data. The same record with two data
  // bytes is reported as 16 further down.
  EXPECT_EQ(send(commandWithId(0xF25, 3)), Lines{"0x201 3 (14 bytes)"});
  store_->SetNotify(&replies_);
  EXPECT_EQ(describe(replies_.take()), Lines{"LastId 5"});
}

// The first version and ten commits make eleven, one more than the history keeps. The loop uses
// pages 3, 5, ... 21 and versions 4, 6, ... 22, so version 1 falls out and 4 becomes the oldest.
TEST_F(StorageTest, TheEleventhVersionDropsTheOldest) {
  attach(*store_);
  Lines history;
  for (int k = 0; k < 10; ++k) history = commitPage(3 + 2 * k, 4 + 2 * k);
  EXPECT_EQ(history, Lines{"History 9 of [4 6 8 10 12 14 16 18 20 22]"});
  Lines deleted;
  // The commits also note saves, preparations and releases; only the deletions matter here.
  for (const std::string& call : store_->take()) {
    if (call.rfind("deleteDocument", 0) == 0) deleted.push_back(call);
  }
  EXPECT_EQ(deleted, Lines{"deleteDocument 1"});

  // Page 2 went with version 1, the last that listed it.
  TraceRecorder trace;
  EXPECT_EQ(send(commandWithId(0xF23, 2)), Lines{});
  EXPECT_EQ(trace.take(), Lines{"E QX: Storage_GetPage(2) -> null"});
}

TEST_F(StorageTest, ACommitAfterUndoDropsTheRedoVersions) {
  attach(*store_);
  commitPage(3, 4);
  commitPage(5, 6);
  commitPage(7, 8);
  store_->take();
  // Going back to version 4 moves the index from 3 to 1 in [1 4 6 8] but deletes nothing yet. The
  // reply is the document alone, without a history.
  EXPECT_EQ(send(commandWithId(0xF20, 4)), Lines{"Document 4 [3] at 0 to 400"});
  // Page 7 belongs to version 8, the one being left.
  EXPECT_EQ(store_->take(), (Lines{"releasePage 7", "saveHistory"}));

  // The new version goes in right behind the current one: [1 4] is kept, 6 and 8 are dropped, and
  // 10 lands at index 2.
  EXPECT_EQ(commitPage(9, 10), Lines{"History 2 of [1 4 10]"});
  Lines deleted;
  for (const std::string& call : store_->take()) {
    if (call.rfind("deleteDocument", 0) == 0) deleted.push_back(call);
  }
  EXPECT_EQ(deleted, (Lines{"deleteDocument 8", "deleteDocument 6"})) << "the latest first";
}

TEST_F(StorageTest, KeepingOnlyTheCurrentVersion) {
  attach(*store_);
  EXPECT_EQ(send(command(0xF0B)), Lines{"History 0 of [1]"}) << "a single version stays";
  EXPECT_EQ(store_->take(), Lines{"saveHistory"});

  commitPage(3, 4);
  commitPage(5, 6);
  commitPage(7, 8);
  send(commandWithId(0xF20, 6));
  store_->take();
  EXPECT_EQ(send(command(0xF0B)), Lines{"History 0 of [6]"});
  Lines deleted;
  for (const std::string& call : store_->take()) {
    if (call.rfind("deleteDocument", 0) == 0) deleted.push_back(call);
  }
  // With 6 current in [1 4 6 8], the later version goes first and then the earlier ones from the
  // front.
  EXPECT_EQ(deleted, (Lines{"deleteDocument 8", "deleteDocument 1", "deleteDocument 4"}));

  // It also marks pages still pending for release at the next page step.
  send(pageRecord(9, {}));
  // Without this command page 9 would stay pending through the next page record, as pages 10 and
  // 12 do in the test of refused commits.
  send(command(0xF0B));
  store_->take();
  send(pageRecord(11, {}));
  EXPECT_EQ(store_->take(), Lines{"releasePage 9"});
}

// The position is cut to its whole part and kept within the pages: 1.5 gives 1 and 0.99 gives 0,
// so nothing is rounded up, while 7.9 ends at the last index, 2, and -1 at 0.
TEST_F(StorageTest, TheOpenPageFollowsTheVersionsPagePosition) {
  struct Case {
    float position;
    const char* reported;
  };
  const Case kCases[] = {{7.9f, "2"}, {-1.0f, "0"}, {1.5f, "1"}, {2.0f, "2"}, {0.99f, "0"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.position);
    // A fresh store for each case, so the last id is 4 every time and version 5 is the second in
    // the history.
    Ptr<NotingStore> store = new NotingStore(&user_, 3);  // version 1 lists pages 2, 3 and 4
    attach(*store);
    EXPECT_EQ(send(*store, documentRecord(5, {2, 3, 4}, c.position)), Lines{"History 1 of [1 5]"});
    EXPECT_EQ(send(*store, command(0xF1F)),
              (Lines{"Meta 400x300", "History 1 of [1 5]", std::string("Document 5 [2 3 4] at ") + c.reported + " to 400"}));
  }
}

TEST_F(StorageTest, OpeningAPageOutsideTheVersionOrOfIdZeroDoesNothing) {
  attach(*store_);
  send(pageRecord(0, {}));
  // Version 5 has two entries, the second with id 0. Index 1 below is therefore inside the version
  // and must still open nothing.
  send(documentRecord(5, {2, 0}));
  EXPECT_EQ(send(commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
  send(objectRecord(kPenKind, 7));
  store_->take();

  // In turn: one past the end, the entry of id 0, a negative index and the largest 32-bit value.
  for (int32_t index : {2, 1, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(send(commandWithInt(0xF22, index)), Lines{});
    EXPECT_EQ(store_->take(), Lines{}) << "nothing released, no history saved";
  }
  EXPECT_EQ(send(pageRecord(8, {7})), Lines{});
  EXPECT_EQ(send(documentRecord(9, {8, 0})), Lines{"History 2 of [1 5 9]"});
  EXPECT_EQ(send(commandWithInt(0xF22, 0)), Lines{"Page 8 [7]"}) << "the object stayed pending";
}

TEST_F(StorageTest, OpeningTheOpenPageByIdResendsItAndKeepsThePending) {
  Ptr<NotingStore> store = new NotingStore(&user_, 2);  // pages 2 and 3
  attach(*store);
  EXPECT_EQ(send(*store, commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
  send(*store, objectRecord(kPenKind, 4));
  store->take();

  // The page is already open, so it is sent again without a page step. A step would have released
  // object 4, as opening page 3 does below.
  EXPECT_EQ(send(*store, commandWithId(0xF23, 2)), Lines{"Page 2 []"});
  EXPECT_EQ(store->take(), Lines{}) << "the pending object stays";
  EXPECT_EQ(send(*store, commandWithId(0xF23, 0)), Lines{});

  EXPECT_EQ(send(*store, commandWithId(0xF23, 3)), Lines{"Page 3 []"});
  EXPECT_EQ(store->take(), (Lines{"releaseObject 4", "releasePage 2"})) << "another page takes the flag";
}

TEST_F(StorageTest, AnObjectThatTheNextPageDoesNotListIsReleased) {
  attach(*store_);
  send(objectRecord(kPenKind, 3));
  send(objectRecord(kPenKind, 4));
  send(resourceRecord(0x301, 5));
  store_->take();
  // Page 6 lists only object 3. Object 4 and resource 5, which nothing on the page uses, are
  // released at this point, the resource first.
  send(pageRecord(6, {3}));
  EXPECT_EQ(store_->take(), (Lines{"releaseResource 5", "releaseObject 4"}));

  TraceRecorder trace;
  // Object 4 is already gone, so a later page cannot claim it: the lookup fails and the page
  // reports the object as leaked.
  send(pageRecord(7, {4}));
  EXPECT_EQ(trace.take(), (Lines{"E QX: Can't find Object (4) !!!", "E QX: A object (4) was Leaked in New Page !!!"}));
}

TEST_F(StorageTest, PalmSizesGoToTheUserInfoAndBack) {
  attach(*store_);
  // A key of one character: 6 bytes asked, 10 answered with the key as it came.
  sendRecord(*store_, {0xF0, 0x50, 0x00, 0x70, 0x00, 0x00});
  // After the kind come the four bytes of the float, 0x40200000, which is 2.5, and then the key
  // with its zero unit. That makes 2 + 4 + 4 = 10 bytes.
  EXPECT_EQ(replies_.take(), (std::vector<ByteVector>{{0x00, 0x50, 0x40, 0x20, 0, 0, 0x00, 0x70, 0x00, 0x00}}));
  EXPECT_EQ(user_.take(), Lines{"getPalmSize p"});

  send(palmSizeRecord(1.5f, "pen"));
  EXPECT_EQ(user_.take(), Lines{"setPalmSize pen 1.5"});
}

TEST_F(StorageTest, APalmSizeWithoutATerminatedKeyIsRefused) {
  attach(*store_);
  struct Case {
    const char* what;
    ByteVector record;
  };
  // Key units are two bytes wide, so a terminator must be a whole zero unit. In the third case a
  // single zero byte follows the unit 0x0061, which does not end the key.
  const Case kCases[] = {
      {"record of 7 bytes", {0x00, 0x50, 0x3F, 0x80, 0, 0, 0x00}},
      {"record whose key has no zero unit", {0x00, 0x50, 0x3F, 0x80, 0, 0, 0x00, 0x61, 0x00, 0x62}},
      {"record whose zero lies in half a unit", {0x00, 0x50, 0x3F, 0x80, 0, 0, 0x00, 0x61, 0x00}},
      {"command of 3 bytes", {0xF0, 0x50, 0x00}},
      {"command whose key has no zero unit", {0xF0, 0x50, 0x00, 0x61}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TraceRecorder trace;
    EXPECT_EQ(send(c.record), Lines{});
    EXPECT_EQ(user_.take(), Lines{}) << "nothing is forwarded";
    EXPECT_EQ(trace.take().size(), 1u);
  }
}

TEST_F(StorageTest, ToolsInfoAndTouchModeGoToTheUserInfoAndBack) {
  attach(*store_);
  sendRecord(*store_, {0x00, 0x30, 1, 2, 3});
  EXPECT_EQ(user_.take(), Lines{"saveToolsInfo 3 bytes"});
  EXPECT_EQ(user_.savedToolsInfo(), (ByteVector{1, 2, 3}));
  sendRecord(*store_, {0x00, 0x40, 0xC3});
  // 0xC3 arrives as 195 and not as -61: the byte is taken as unsigned.
  EXPECT_EQ(user_.take(), Lines{"setTouchMode 195"});

  user_.touchMode = 0x1234;
  sendRecord(*store_, command(0xF03));
  sendRecord(*store_, command(0xF04));
  // Only the low byte of the mode is sent, so 0x1234 goes out as 0x34.
  EXPECT_EQ(replies_.take(), (std::vector<ByteVector>{{0x00, 0x30, 2, 0, 1, 2, 3, 4}, {0x00, 0x40, 0x34}}));
  EXPECT_EQ(user_.take(), (Lines{"loadToolsInfo", "getTouchMode"}));

  // Without a listener the values are still stored, and nothing is asked.
  store_->RemoveNotify(&replies_);
  sendRecord(*store_, {0x00, 0x40, 0x01});
  for (uint16_t kind : {0xF03, 0xF04}) sendRecord(*store_, command(kind));
  sendRecord(*store_, askPalmSize("p"));
  // A record that sets a value works without a listener. The three requests have nobody to answer,
  // so the user info is not even asked.
  EXPECT_EQ(user_.take(), Lines{"setTouchMode 1"});
  EXPECT_EQ(replies_.take().size(), 0u);
}

TEST_F(StorageTest, WithoutAUserInfoTheUserRecordsAreDropped) {
  Ptr<NotingStore> store = new NotingStore(nullptr, 1);
  attach(*store);
  for (const ByteVector& r : {ByteVector{0x00, 0x30, 1}, ByteVector{0x00, 0x40, 1}, palmSizeRecord(1, "p"),
                              command(0xF03), command(0xF04), askPalmSize("p")}) {
    EXPECT_EQ(send(*store, r), Lines{});
  }
}

TEST_F(StorageTest, RecordsOfKindsTheStoreDoesNotTakeAreTraced) {
  attach(*store_);
  for (const uint16_t kind : {0x001, 0x002, 0x00A, 0x00D, 0x006, 0xF00, 0xF21, 0xFFF}) {
    SCOPED_TRACE(kind);
    TraceRecorder trace;
    ByteVector record = headAndId(kind, 2);
    // Padded to 40 bytes, so that the refusal is due to the kind and not to a short record.
    record.resize(40);
    EXPECT_EQ(send(record), Lines{});
    char expected[80];
    std::snprintf(expected, sizeof expected, "E QX: Storage::SendDat Unknown Command HeadType (0x%x) !!!", kind);
    EXPECT_EQ(trace.take(), Lines{expected});
  }
  EXPECT_EQ(send(command(0xF0B)), Lines{"History 0 of [1]"}) << "the channel goes on";
}

// Every record cut short of its fields, or naming more than it holds, is refused with a
// trace before anything is read past its end, and changes nothing.
TEST_F(StorageTest, RecordsShorterThanTheirFieldsAreRefused) {
  // An open page and a pending object give the refused records something to disturb; the checks at
  // the end show that both are as they were.
  attach(*store_);
  EXPECT_EQ(send(commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
  send(objectRecord(kPenKind, 3, {}, {9, 9}));
  store_->take();

  const std::vector<ByteVector> whole = {
      commandWithId(0xF20, 1),    commandWithInt(0xF22, 0),   commandWithId(0xF23, 2),
      askBriefPage(2, 200),       commandWithId(0xF25, 3),    commandWithId(0xF26, 5),
      ByteVector{0x00, 0x40, 1},  palmSizeRecord(1, "p"),     askPalmSize("p"),
      objectRecord(kPenKind, 9),  resourceRecord(0x301, 10),  pageRecord(11, {3}),
      documentRecord(12, {2}),
  };
  for (const ByteVector& record : whole) {
    // Runs from the empty record to one byte short of the whole. Each record in the list ends with
    // a field it needs, so even the longest cut lacks something: the palm size without its last
    // byte has half a terminator.
    for (size_t cut = 0; cut < record.size(); ++cut) {
      SCOPED_TRACE(describe(record) + " cut at " + std::to_string(cut));
      TraceRecorder trace;
      EXPECT_EQ(send(ByteVector(record.begin(), record.begin() + cut)), Lines{});
      EXPECT_GE(trace.take().size(), 1u);
    }
  }
  struct Case {
    const char* what;
    ByteVector record;
  };
  ByteVector pageCountingThree = pageRecord(11, {3, 3});
  // Byte 19 is the low byte of the object count; it now claims 3 where two ids follow.
  pageCountingThree[19] = 3;
  ByteVector documentCountingTwo = documentRecord(12, {2});
  documentCountingTwo[39] = 2;
  ByteVector negativeCount = documentRecord(12, {});
  // Byte 36 is the high byte of the page count, so the count becomes 0xFF000000, negative as a
  // signed 32-bit number.
  negativeCount[36] = 0xFF;
  const Case kCases[] = {
      {"page counting 3 objects, holding 2", pageCountingThree},
      {"document counting 2 pages, holding 1", documentCountingTwo},
      {"document with a negative count", negativeCount},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TraceRecorder trace;
    EXPECT_EQ(send(c.record), Lines{});
    EXPECT_EQ(trace.take().size(), 1u);
  }
  EXPECT_EQ(store_->take(), Lines{}) << "nothing released, saved or deleted";
  EXPECT_EQ(user_.take(), Lines{});
  EXPECT_EQ(send(pageRecord(13, {3})), Lines{}) << "the pending object is still there";
  EXPECT_EQ(send(documentRecord(14, {13})), Lines{"History 1 of [1 14]"});
  // 14 bytes plus the two data bytes sent at the start, so the object came through all the
  // refusals whole.
  EXPECT_EQ(send(commandWithId(0xF25, 3)), Lines{"0x201 3 (16 bytes)"});
}

TEST_F(StorageTest, APageRecordOfAHeldIdIsRefused) {
  attach(*store_);
  TraceRecorder trace;
  EXPECT_EQ(send(pageRecord(2, {}, 10, 10)), Lines{});
  EXPECT_EQ(trace.take(), Lines{"E QX: Storage::SendDat refused Page (2): the store holds that page already"});

  // Version 1 still relies on page 2 when two more edits have gone by.
  commitPage(3, 4);
  commitPage(5, 6);
  // Going back to version 1 shows that the refused record neither replaced page 2 nor upset its
  // hold on the page.
  EXPECT_EQ(send(commandWithId(0xF20, 1)), Lines{"Document 1 [2] at 0 to 400"});
  EXPECT_EQ(send(commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
  EXPECT_EQ(trace.take(), Lines{});
}

TEST_F(StorageTest, ADocumentNamingAPageTheStoreDoesNotHoldIsRefused) {
  attach(*store_);
  send(pageRecord(3, {}));
  store_->take();
  TraceRecorder trace;
  EXPECT_EQ(send(documentRecord(5, {3, 99})), Lines{});
  EXPECT_EQ(trace.take(), Lines{"E QX: Storage::SendDat refused Document (5): the store holds no page 99"});
  // The missing page is found before any hook runs, so not even saveDocument is noted.
  EXPECT_EQ(store_->take(), Lines{});
  EXPECT_EQ(send(documentRecord(6, {3})), Lines{"History 1 of [1 6]"}) << "page 3 is still pending";
}

TEST_F(StorageTest, ACommitTheStoreCannotKeepIsRefusedAndTheEditorToldWhereTheStoreStands) {
  attach(*store_);
  commitPage(3, 4);
  for (bool atSave : {true, false}) {
    SCOPED_TRACE(atSave ? "refused when saved" : "refused when prepared");
    // The two rounds use pages 10 and 12 with versions 11 and 13, so neither reuses an id from the
    // other.
    const int64_t page = atSave ? 10 : 12;
    const std::string version = std::to_string(page + 1);
    store_->refuseSave = atSave;
    store_->refusePrepare = !atSave;
    store_->take();
    TraceRecorder trace;
    // Nothing changes: no version is dropped, no page released, no history saved.
    EXPECT_EQ(commit(*store_, {}, page, {}, page + 1, {page}), Lines{"History 1 of [1 4]"});
    EXPECT_EQ(trace.take(), Lines{"E QX: Storage::SendDat refused Document (" + version + "): the store could not keep it"});
    EXPECT_EQ(store_->take(), atSave ? Lines{"saveDocument " + version}
                                     : (Lines{"saveDocument " + version, "prepareCommit " + version}));
    EXPECT_EQ(send(commandWithId(0xF23, 3)), Lines{"Page 3 []"}) << "the open page stays";
  }
  // refuseSave is already false, since the last round refused only at the prepare hook.
  store_->refusePrepare = false;
  EXPECT_EQ(send(documentRecord(14, {10, 12})), Lines{"History 2 of [1 4 14]"}) << "the pages are still pending";
}

TEST_F(StorageTest, ALoadedHistoryIsKeptWithinItsVersions) {
  struct Case {
    const char* what;
    std::vector<ByteVector> versions;
    int32_t index;
    const char* history;
    const char* trace;
  };
  // An index outside the versions moves to the nearest one: 5 becomes 1 and -3 becomes 0. With no
  // version at all the store makes one whose id, 3, follows the last id, 2.
  const Case kCases[] = {
      {"index past the end", {documentRecord(1, {2}), documentRecord(7, {2})}, 5, "History 1 of [1 7]",
       "E QX: Storage: history index 5 outside its 2 versions"},
      {"negative index", {documentRecord(1, {2}), documentRecord(7, {2})}, -3, "History 0 of [1 7]",
       "E QX: Storage: history index -3 outside its 2 versions"},
      {"no version", {}, 0, "History 0 of [3]", "E QX: Storage: the history holds no version; a new one is made"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<NotingStore> store = new NotingStore(&user_, 1);
    attach(*store);
    TraceRecorder trace;
    store->loadHistory(c.versions, c.index);
    EXPECT_EQ(trace.take(), Lines{c.trace});
    const Lines opened = send(*store, command(0xF1F));
    // An assertion rather than an expectation, because the next check reads the second reply.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1], c.history);
    EXPECT_EQ(send(*store, commandWithInt(0xF22, 0)).size(), 1u) << "the current version opens";
  }
}

TEST_F(StorageTest, ACopiedPageHoldsCopiesAndTakesNoReference) {
  attach(*store_);
  commit(*store_, {3}, 4, {3}, 5, {4});
  Ptr<QuilloraPage> copy = store_->getPageCopy(0);
  ASSERT_TRUE(copy);
  // The copy itself has id 0, while the objects in it keep their ids and their exact bytes.
  EXPECT_EQ(copy->id(), 0);
  ASSERT_EQ(copy->count(), 1);
  EXPECT_EQ(copy->get(0)->id(), 3);
  EXPECT_EQ(bytesOf(copy->get(0)->toBin()), objectRecord(kPenKind, 3));
  EXPECT_FALSE(store_->getPageCopy(1));

  // Once no version lists page 4, it is gone: the copy gave its reference back.
  commitPage(6, 7);
  send(command(0xF0B));
  TraceRecorder trace;
  // A negative index ends as a lookup of page 0, which is the first of the two traces expected
  // below.
  EXPECT_FALSE(store_->getPageCopy(-1));
  EXPECT_EQ(send(commandWithId(0xF23, 4)), Lines{});
  EXPECT_EQ(trace.take(), (Lines{"E QX: Storage_GetPage(0) -> null", "E QX: Storage_GetPage(4) -> null"}));
}

TEST_F(StorageTest, OpenPageAtGivesThePageRecordInsteadOfSendingIt) {
  EXPECT_TRUE(store_->openPageAt(0).empty()) << "no listener";
  attach(*store_);
  // Both entries are page 2, so index 1 differs from index 0 in position only. Opening it still
  // releases the page and saves the history, and the document is then reported at 1.
  send(documentRecord(3, {2, 2}));
  store_->take();
  EXPECT_EQ(describe(bytesOf(store_->openPageAt(1))), "Page 2 []");
  EXPECT_EQ(store_->take(), (Lines{"releasePage 2", "saveHistory"}));
  EXPECT_EQ(replies_.take().size(), 0u);
  EXPECT_TRUE(store_->openPageAt(2).empty());
  EXPECT_EQ(send(command(0xF1F))[2], "Document 3 [2 2] at 1 to 400");
}

TEST_F(StorageTest, ObjectsAndResourcesOfTheOpenPageAreSentAsTheyCame) {
  attach(*store_);
  const ByteVector resource = resourceRecord(0x301, 3, {1, 2, 3, 4});
  const ByteVector object = objectRecord(0x101, 4, {3}, {7, 7, 7});
  // An object can be asked for only while a page is open; before that the request gets no reply.
  EXPECT_EQ(send(commandWithId(0xF25, 4)), Lines{}) << "no page open";
  send(resource);
  send(object);
  send(pageRecord(5, {4}));
  send(documentRecord(6, {5}));

  sendRecord(*store_, commandWithId(0xF25, 4));
  sendRecord(*store_, commandWithId(0xF26, 3));
  EXPECT_EQ(replies_.take(), (std::vector<ByteVector>{object, resource}));

  TraceRecorder trace;
  EXPECT_EQ(send(commandWithId(0xF25, 99)), Lines{});
  EXPECT_EQ(send(commandWithId(0xF26, 98)), Lines{});
  EXPECT_EQ(send(commandWithId(0xF26, 0)), Lines{});
  EXPECT_EQ(trace.take(), (Lines{"E QX: No Object <- id:99", "E QX: No Resource <- id:98", "E QX: No Resource <- id:0"}));
}

TEST_F(StorageTest, OpeningTheCurrentVersionSendsItAsANewVersionWouldShowIt) {
  Ptr<NotingStore> store = new NotingStore(&user_, 2, 10, 20);  // content width 370; pages 2 and 3
  // The store's own pages are 2 and 3, so index 1 opens page 3.
  attach(*store);
  send(*store, commandWithInt(0xF22, 1));
  send(*store, objectRecord(kPenKind, 4));
  store->take();
  // Opening the board gives up page 3 and the pending object 4 but keeps the page position, so the
  // document is reported at 1.
  EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", "History 0 of [1]", "Document 1 [2 3] at 1 to 370"}));
  EXPECT_EQ(store->take(), (Lines{"releasePage 3", "releaseObject 4"}));
  // Asked for by id, the version comes with the position it was stored with, 0, and not the one
  // the reader had reached.
  EXPECT_EQ(send(*store, commandWithId(0xF20, 1)), Lines{"Document 1 [2 3] at 0 to 370"}) << "as stored";
  EXPECT_EQ(send(*store, commandWithId(0xF20, 77)), Lines{}) << "no such version";
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
