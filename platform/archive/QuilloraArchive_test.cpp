// The editor archive on a stand-in channel that notes each call: the store's replies
// are handed to the archive directly, as the channel's messages would on the UI thread.
#include "platform/archive/QuilloraArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wBitmap8.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/archive/NullObject.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraUnknownObject.h"

namespace quillora {
namespace document {
namespace {

using dataspace::testsupport::ByteVector;
using dataspace::testsupport::documentRecord;
using dataspace::testsupport::objectRecord;
using dataspace::testsupport::pageRecord;
using dataspace::testsupport::UiDispatcher;
using dataspace::testsupport::TraceLines;
using testsupport::RecordingArchiveListener;
using testsupport::RecordingEditIO;
using Lines = std::vector<std::string>;

// Copies the bytes, so each result stands apart from the vector it came from. The size is narrowed
// to the int32_t that Bytes takes.
Bytes bytesFrom(const ByteVector& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

// Goes through a record and the parser, because documents reach the archive already parsed, while
// pages and objects reach it as raw records. With position left at 0 the version opens on its
// first page.
Ptr<QuilloraDocument> version(int64_t id, const std::vector<int64_t>& pages, float position = 0) {
  const ByteVector record = documentRecord(id, pages, position);
  return QuilloraDocument::fromBytes(record.data(), static_cast<int32_t>(record.size()));
}

Ptr<QuilloraResourceBitmap> picture(int64_t id) {
  return testsupport::picture(4, 4, [](int u, int v) { return 0xFF000000u | uint32_t(u * 60 << 8 | v * 60); }, id);
}

// The record of a 4 x 4 picture object with id, naming picture pictureId.
ByteVector pictureObject(int64_t id, int64_t pictureId, uint8_t flags = 0) {
  // The picture built here serves to give the object an id to name and is then dropped. The
  // archive receives the object's record alone, so it has to ask for the picture separately, which
  // is what the lazy loading tests rely on.
  Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture(pictureId), flags, 1, 0, 10, 10);
  object->setId(id);
  const Bytes record = object->toBin();
  return ByteVector(record.data(), record.data() + record.size());
}

// Plays the store's side by hand: a test calls a helper such as history, page, object or resource
// to deliver a reply, then compares what the archive asked of the channel (io) and told its
// listener. Both logs are emptied by take, so each comparison covers just the calls since the last
// one. Nothing arrives unless the test delivers it, which lets late, missing and duplicate answers
// be staged exactly.
class QuilloraArchiveTest : public ::testing::Test {
 protected:
  // Attached, with the store's last id 41 and version 1 showing its empty page 2.
  void attach() {
    // The listener has to be set first: attaching starts with no document, page or edit copies.
    // The replies then follow in the order last id, meta, history, version, page. With last id 41,
    // the first item a test adds gets id 42.
    archive->setNotify(&listener);
    archive->EditIO_Notify_OnLastId(41);
    archive->EditIO_Notify_OnMetaDocumentData(new QuilloraMetaDocument(400, 300, 0, 10, 20, 30, 40));
    history({1});
    archive->EditIO_Notify_OnDocumentData(version(1, {2}).get());
    page(pageRecord(2, {}));
    // Empties both logs, so that a test sees the calls it caused itself and not those of
    // attaching.
    io->take();
    listener.take();
  }
  void history(const std::vector<int64_t>& ids, int32_t index = 0) {
    // Each id takes eight bytes, and the archive gets the bare list without a record header; the
    // index of the current version travels beside it.
    ByteVector bytes;
    for (int64_t id : ids) dataspace::testsupport::put64(bytes, static_cast<uint64_t>(id));
    Bytes b = bytesFrom(bytes);
    archive->EditIO_Notify_OnHistory(index, &b);
  }
  void page(const ByteVector& record) {
    Bytes b = bytesFrom(record);
    archive->EditIO_Notify_OnPageData(&b);
  }
  void object(const ByteVector& record) {
    Bytes b = bytesFrom(record);
    archive->BinaryIONotify_OnObjectData(&b);
  }
  // The temporary picture goes at the end of this statement, so the archive has to hold a
  // reference of its own to whatever it keeps.
  void resource(int64_t id) { archive->EditIO_Notify_OnResourceData(picture(id).get()); }
  // Where drawing the page shown stops.
  int drawnTo() {
    // The result is the index of the first object that could not be drawn yet, or the object count
    // when drawing reached the end: with objects 5 and 6 in and 7 missing it is 2.
    Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(40, 30);
    return archive->drawPageFrom(target.get(), 0, QuilloraPage::kDrawAll, Matrix23(), nullptr);
  }
  // Placeholders count as well, since they carry the id of the object they stand for.
  std::vector<int64_t> objectIds() {
    std::vector<int64_t> out;
    for (int i = 0; i < archive->page()->count(); ++i) out.push_back(archive->page()->objectAt(i)->id());
    return out;
  }

  // Declared before the archive so that it is destroyed after it; members go in reverse order.
  UiDispatcher dispatcher;  // the archive registers as a handler with it
  ZlibPngCodec codec;
  ScopedPngCodec use{&codec};
  TraceLines traces;
  // Shared with the archive. The test's own reference keeps the log readable after the archive has
  // been destroyed.
  Ptr<RecordingEditIO> io = new RecordingEditIO();
  Ptr<QuilloraArchive> archive = new QuilloraArchive(io);
  RecordingArchiveListener listener;
};

TEST_F(QuilloraArchiveTest, AttachingLocksAsksAndOpensAndASecondListenerOnlyReplacesTheFirst) {
  archive->setNotify(&listener);
  // OpenCurrent already leads to a page, so one page counts as pending from here on, before any
  // version is known.
  EXPECT_EQ(io->take(), (Lines{"LockEdit", "RequestInfo 2", "RequestInfo 1", "OpenCurrent 0"}));
  EXPECT_EQ(archive->pagePending(), 1);
  EXPECT_EQ(io->listener, archive.get());
  RecordingArchiveListener second;
  archive->setNotify(&second);
  EXPECT_EQ(io->take(), Lines{});
  // Null ids are accepted here, and the notice still goes out; it reaches the listener set last.
  archive->EditIO_Notify_OnHistory(0, nullptr);
  EXPECT_EQ(listener.take(), Lines{});
  EXPECT_EQ(second.take(), Lines{"2"});
}

TEST_F(QuilloraArchiveTest, DetachingKeepsMetaHistoryAndUserValuesAndForgetsDocumentAndPage) {
  attach();
  history({1, 5}, 1);
  // A value kept for the user, set here so that the check after detaching can tell it from a
  // default.
  archive->EditIO_Notify_OnTouchMode(17);
  archive->setNotify(nullptr);
  EXPECT_EQ(io->take(), Lines{"UnlockEdit"});
  EXPECT_TRUE(archive->meta());
  EXPECT_EQ(testsupport::idList(archive->historyIds()), "[1 5]");
  EXPECT_EQ(archive->historyIndex(), 1);
  EXPECT_EQ(archive->touchMode(), 17);
  EXPECT_FALSE(archive->document());
  EXPECT_FALSE(archive->page());
  // The edit copies go with the document and page they were made from, so a tool still working
  // after a detach gets null and has to check for it.
  EXPECT_FALSE(archive->getEditPage(false));
  EXPECT_FALSE(archive->getEditDocument(false));
}

TEST_F(QuilloraArchiveTest, AnArchiveLeftAttachedDetachesAsItGoes) {
  archive->setNotify(&listener);
  io->take();
  // Drops the last reference; the destructor has to release the channel by itself.
  archive = nullptr;
  EXPECT_EQ(io->take(), Lines{"UnlockEdit"});
}

TEST_F(QuilloraArchiveTest, ItemsGetTheIdsThatFollowTheStoresLastId) {
  attach();
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  // Its picture was not added: it goes first, so that the object's record names it.
  Ptr<QuilloraResourceBitmap> first = picture(0);
  // The picture still has id 0 here. Adding the object has to give the picture its id before the
  // object's record is made, or the record would name picture 0.
  Ptr<QuilloraObject> obj = QuilloraBitmapObject::create(first, 0, 1, 0, 10, 10);
  ASSERT_TRUE(archive->addObject(obj));
  edit->insert(edit->count(), obj);
  ASSERT_TRUE(archive->commitPage(edit));
  EXPECT_EQ(first->id(), 42);
  EXPECT_EQ(obj->id(), 43);
  // Offset 14 of the object's record holds the picture id as a big-endian 64-bit number.
  EXPECT_EQ(getInt64BE(obj->toBin().data(), 14), 42) << "the object names its picture";
  EXPECT_EQ(edit->id(), 44);
  // The page has to be committed before this line, because its id 44 exists only from then on. The
  // call returns the id it replaced, here the empty page 2.
  EXPECT_EQ(doc->replacePage(archive->getPageIndex(), edit->id()), 2);
  ASSERT_TRUE(archive->commitDocument(doc, true));
  EXPECT_EQ(io->take(), (Lines{"WriteResource 42", "WriteObject 43", "WritePage 44 [43]", "WriteDocument 45 [44] at 0"}));
  // The committed copies themselves become the page and document shown, without waiting for the
  // store. That is why the next edit needs a fresh copy: changing this one would alter what has
  // been committed.
  EXPECT_EQ(archive->page(), edit);
  EXPECT_EQ(archive->document(), doc);
  EXPECT_NE(archive->getEditPage(false), edit) << "a committed page is edited again";

  // A picture goes before the object that shows it.
  Ptr<QuilloraResourceBitmap> pic = picture(0);
  ASSERT_TRUE(archive->addResource(pic));
  ASSERT_TRUE(archive->addObject(QuilloraBitmapObject::create(pic, 0, 1, 0, 10, 10)));
  EXPECT_EQ(io->take(), (Lines{"WriteResource 46", "WriteObject 47"}));
  EXPECT_EQ(archive->lastId(), 47);
}

TEST_F(QuilloraArchiveTest, OnlyTheCurrentEditCopiesAreCommitted) {
  attach();
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  // Identity decides, not content: a page or document made elsewhere is refused even though it is
  // well formed.
  EXPECT_FALSE(archive->commitPage(new QuilloraPage(0, 360, 240)));
  EXPECT_FALSE(archive->commitPage(nullptr));
  EXPECT_FALSE(archive->commitDocument(version(0, {2}), true));
  EXPECT_FALSE(archive->commitDocument(nullptr, false));
  // A blank edit page takes the place of the copy made before.
  Ptr<QuilloraPage> blank = archive->getEditPage(true);
  // The blank page has the full 400 x 300, unlike the first page of a new document, which is
  // reduced by the margins.
  EXPECT_EQ(blank->width(), 400);
  EXPECT_EQ(blank->height(), 300);
  EXPECT_FALSE(archive->commitPage(edit));
  EXPECT_EQ(io->take(), Lines{});
  // A refused commit uses up no id, so the blank page below still gets 42.
  EXPECT_EQ(archive->lastId(), 41);
  EXPECT_TRUE(archive->commitPage(blank));
  EXPECT_EQ(io->take(), Lines{"WritePage 42 []"});

  // Without a document nothing is added or committed.
  archive->setNotify(nullptr);
  EXPECT_FALSE(archive->addObject(QuilloraBitmapObject::create(picture(0), 0, 1, 0, 0, 0)));
  EXPECT_FALSE(archive->addResource(picture(0)));
  // This was the valid edit copy before the detach. Holding on to the pointer does not keep it
  // committable.
  EXPECT_FALSE(archive->commitDocument(doc, true));
  EXPECT_EQ(io->take(), Lines{"UnlockEdit"});
}

// The one call the tools commit with: new objects, the page, then the version showing it
// where the edit copy was turned; a refused page sends no version.
TEST_F(QuilloraArchiveTest, APageEditCommitsObjectsPageAndVersionInOrder) {
  attach();
  archive->EditIO_Notify_OnDocumentData(version(5, {2, 3, 4}, 0).get());
  io->take();
  // Turns the edit copy to index 1 while the stored version stays at 0. The difference is what
  // later produces a version of its own for the turn.
  archive->gotoPage(1);
  page(pageRecord(3, {}));
  io->take();
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  Ptr<QuilloraObject> fresh = QuilloraBitmapObject::create(picture(0), 0, 1, 0, 10, 10);
  Ptr<QuilloraObject> kept = QuilloraBitmapObject::create(picture(0), 0, 1, 0, 20, 20);
  // An id other than 0 marks an object as already stored. Only fresh, still at 0, may be written,
  // and the null entry in the list has to be skipped.
  kept->setId(7);
  edit->insert(edit->count(), fresh);
  ASSERT_TRUE(archive->commitPageEdit(edit, doc, {fresh, kept, nullptr}));
  // From last id 41: picture 42, object 43, page 44, then the turned but unedited version 45, and
  // 46 in which page 3 has given way to 44. The picture of the kept object is not written either.
  EXPECT_EQ(io->take(), (Lines{"WriteResource 42", "WriteObject 43", "WritePage 44 [43]",
                               "WriteDocument 45 [2 3 4] at 1", "WriteDocument 46 [2 44 4] at 1"}));
  EXPECT_EQ(kept->id(), 7) << "an object with an id is not added again";

  // Asking for the blank page on the next line replaces this copy, which makes it stale.
  Ptr<QuilloraPage> stale = archive->getEditPage(false);
  Ptr<QuilloraPage> blank = archive->getEditPage(true);
  Ptr<QuilloraDocument> next = archive->getEditDocument(false);
  EXPECT_FALSE(archive->commitPageEdit(stale, next));
  // The page alone would be acceptable, but the missing document has to be noticed before anything
  // is written; otherwise a page would reach the store that no version shows.
  EXPECT_FALSE(archive->commitPageEdit(blank, nullptr));
  EXPECT_EQ(io->take(), Lines{});
}

TEST_F(QuilloraArchiveTest, APageTurnBeforeAnEditBecomesAVersionOfItsOwn) {
  attach();
  archive->EditIO_Notify_OnDocumentData(version(5, {2, 3, 4}, 0).get());
  io->take();
  archive->gotoPage(2);
  EXPECT_EQ(io->take(), Lines{"OpenPage 2"});
  page(pageRecord(4, {}));
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  // The turn went to index 2, so page 4 is the one replaced, and its id comes back.
  EXPECT_EQ(doc->replacePage(archive->getPageIndex(), 9), 4);
  ASSERT_TRUE(archive->commitDocument(doc, true));
  // Version 42 still has the old pages at the new position, so an undo of the edit returns to the
  // page the user was on and not to page 2.
  EXPECT_EQ(io->take(), (Lines{"WriteDocument 42 [2 3 4] at 2", "WriteDocument 43 [2 3 9] at 2"}));
  // No turn since: one version.
  Ptr<QuilloraDocument> next = archive->getEditDocument(false);
  ASSERT_TRUE(archive->commitDocument(next, true));
  // Committing an unchanged copy still writes a version; just the extra one for a turn is left
  // out.
  EXPECT_EQ(io->take(), Lines{"WriteDocument 44 [2 3 9] at 2"});
}

TEST_F(QuilloraArchiveTest, UndoAndRedoStopAtTheEndsOfTheHistory) {
  attach();
  history({1, 5, 9}, 0);
  EXPECT_FALSE(archive->canUndo());
  archive->moveInHistory(-1);
  EXPECT_EQ(io->take(), Lines{});
  // The index moves at once, without the store's answer. The second step therefore starts from 1
  // and asks for version 9, not for 5 again.
  archive->moveInHistory(+1);
  archive->moveInHistory(+1);
  EXPECT_EQ(io->take(), (Lines{"OpenDocument 5", "OpenDocument 9"}));
  EXPECT_FALSE(archive->canRedo());
  archive->moveInHistory(+1);
  EXPECT_EQ(io->take(), Lines{});
  EXPECT_EQ(archive->historyIndex(), 2);
  // From index 2 this would lead to -1. A move past the end is refused as a whole instead of being
  // cut to the nearest version, while -2 below lands exactly on 0.
  archive->moveInHistory(-3);
  EXPECT_EQ(io->take(), Lines{});
  archive->moveInHistory(-2);
  EXPECT_EQ(io->take(), Lines{"OpenDocument 1"});
  EXPECT_TRUE(archive->canRedo());
  history({});
  // Even a move by 0 needs a version to land on, and the empty history has none.
  archive->moveInHistory(0);
  EXPECT_EQ(io->take(), Lines{});
}

TEST_F(QuilloraArchiveTest, ADocumentAsksForItsPageUnlessTheListenerDeclines) {
  attach();
  // Position 7.9 lies beyond the last of three pages, so the request is held at index 2.
  archive->EditIO_Notify_OnDocumentData(version(5, {2, 3, 4}, 7.9f).get());
  EXPECT_EQ(io->take(), Lines{"OpenPage 2"});
  EXPECT_EQ(listener.take(), Lines{"257 doc 5"});
  EXPECT_EQ(archive->pagePending(), 1);
  EXPECT_FALSE(archive->page()) << "the page shown went with the old version";

  listener.documentResult = 0;
  // The listener's result of 0 is what stops the page request here.
  archive->EditIO_Notify_OnDocumentData(version(6, {2, 3, 4}, -1.0f).get());
  EXPECT_EQ(io->take(), Lines{});
}

TEST_F(QuilloraArchiveTest, GotoPageHoldsTheIndexWithinThePages) {
  attach();
  archive->EditIO_Notify_OnDocumentData(version(5, {2, 3, 4}, 0).get());
  io->take();
  struct Case {
    int asked;
    float position;
    const char* request;
  };
  // Index 10 is held at 2, the last of three pages, and -3 at 0; index 1 passes unchanged.
  const Case cases[] = {{10, 2.0f, "OpenPage 2"}, {-3, 0.0f, "OpenPage 0"}, {1, 1.0f, "OpenPage 1"}};
  for (const Case& c : cases) {
    archive->gotoPage(c.asked);
    EXPECT_EQ(archive->getEditDocument(false)->pagePosition(), c.position) << c.asked;
    EXPECT_EQ(io->take(), Lines{c.request}) << c.asked;
    // The index comes from the edit copy, which the turn changed. The stored index below comes
    // from the committed version and stays at 0 until a commit.
    EXPECT_EQ(archive->getPageIndex(), int(c.position));
    EXPECT_EQ(archive->getStoredPageIndex(), 0) << "the stored version changed";
  }
  archive->setNotify(nullptr);
  io->take();
  archive->gotoPage(1);
  EXPECT_EQ(io->take(), Lines{});
}

TEST_F(QuilloraArchiveTest, PagesResolveLazilyAndOnlyWhatIsMissingIsAskedFor) {
  attach();
  // Counted as a difference, since attaching may have left such traces already.
  const int released = traces.count("release resourcePool");
  // Page 3 names objects 5 and 6, which the archive does not hold.
  page(pageRecord(3, {5, 6}));
  EXPECT_EQ(io->take(), (Lines{"RequestObject 5", "RequestObject 6"}));
  // The count is of answers still awaited, not of pictures known to be missing: which pictures are
  // needed shows only once the objects are in.
  EXPECT_EQ(archive->pendingCount(), 2);
  EXPECT_EQ(drawnTo(), 0);
  object(pictureObject(5, 15));
  object(pictureObject(6, 16));
  // Both are in; their pictures are asked for next, top object first.
  EXPECT_EQ(io->take(), (Lines{"RequestResource 16", "RequestResource 15"}));
  EXPECT_TRUE(traces.has("re-query resource:16"));
  // The two objects brought the count to 0, and that is the moment the page is searched for gaps.
  // The two picture requests found then raise it to 2 again.
  EXPECT_EQ(archive->pendingCount(), 2);
  resource(15);
  resource(16);
  EXPECT_TRUE(archive->isPageComplete());
  EXPECT_EQ(traces.count("release resourcePool"), released + 1);
  EXPECT_EQ(drawnTo(), 2);
  listener.take();

  // Page 4 names 5, 6 and 7: only 7 is asked for, and drawing stops at it.
  page(pageRecord(4, {5, 6, 7}));
  // Objects 5 and 6 are taken over from page 3, which was shown until now.
  EXPECT_EQ(io->take(), Lines{"RequestObject 7"});
  EXPECT_EQ(archive->pendingCount(), 1);
  EXPECT_EQ(drawnTo(), 2);
  EXPECT_TRUE(NullObject::is(archive->page()->objectAt(2)));
  // 7 shows picture 15, which object 5 holds: nothing is left to ask for.
  object(pictureObject(7, 15));
  // A picture is looked up by id among what the page's objects already hold, so two objects may
  // share one without a second request.
  EXPECT_EQ(io->take(), Lines{});
  EXPECT_EQ(archive->pendingCount(), 0);
  EXPECT_EQ(traces.count("release resourcePool"), released + 2);
  EXPECT_EQ(drawnTo(), 3);
  EXPECT_EQ(listener.take(), (Lines{"258 page 4", "260 object 7"}));

  // Page 8 adds object 8 whose picture 18 nobody holds: the picture is asked for after it.
  page(pageRecord(8, {5, 6, 7, 8}));
  object(pictureObject(8, 18));
  EXPECT_EQ(io->take(), (Lines{"RequestObject 8", "RequestResource 18"}));
  EXPECT_TRUE(traces.has("re-query resource:18"));
  EXPECT_EQ(archive->pendingCount(), 1);
  // Object 8 is in place but lacks its picture, so drawing stops at index 3 just as it would at a
  // placeholder.
  EXPECT_EQ(drawnTo(), 3);
  resource(18);
  EXPECT_EQ(drawnTo(), 4);
  EXPECT_EQ(traces.count("release resourcePool"), released + 3);
  EXPECT_EQ(listener.take(), (Lines{"258 page 8", "260 object 8", "261 resource 18"}));
}

TEST_F(QuilloraArchiveTest, APlaceholderStillThereWhenAnswersRunOutIsAskedForAgain) {
  attach();
  page(pageRecord(3, {5, 6}));
  io->take();
  // The answer for 6 went to an earlier page: only 5 comes.
  object(pictureObject(5, 15));
  // With one answer outstanding, not even picture 15 is asked for yet: the search for gaps waits
  // until the count reaches 0.
  EXPECT_EQ(archive->pendingCount(), 1);
  // A late answer of the earlier page counts down; then 6 is asked for again, and the
  // picture of 5.
  object(pictureObject(99, 15));
  // Id 99 is not on the page, yet its arrival lowers the count from 1 to 0 and so sets off the
  // search. Without this, a page whose answer went astray would wait for good.
  EXPECT_EQ(io->take(), (Lines{"RequestObject 6", "RequestResource 15"}));
  EXPECT_TRUE(traces.has("re-query object:6"));
  object(pictureObject(6, 15));
  resource(15);
  EXPECT_TRUE(archive->isPageComplete());
  // The duplicate answer for 6 arrives after the pool is gone.
  object(pictureObject(6, 15));
  archive->EditIO_Notify_OnResourceData(picture(15).get());
  // Two answers came that nobody awaited. The count has to stop at 0, as a value of -2 would also
  // hide the next requests.
  EXPECT_EQ(archive->pendingCount(), 0) << "late answers must not leave the page looking incomplete";
}

TEST_F(QuilloraArchiveTest, ObjectsNoReaderAcceptsAreKeptAsTheyCame) {
  attach();
  page(pageRecord(3, {5, 6, 7}));
  io->take();
  // An object of a kind nobody reads is kept byte for byte.
  const ByteVector unknown = objectRecord(0x150, 5, {}, {1, 2, 3, 4, 5, 6});
  object(unknown);
  EXPECT_TRUE(traces.has("E qx: Broken bin in BinaryIONotify_OnObjectData"));
  Ptr<QuilloraObject> kept = archive->page()->get(0);
  ASSERT_TRUE(kept);
  const Bytes written = kept->toBin();
  // Equality of every byte matters because the record may be written back: a kind this program
  // cannot read must survive for one that can.
  EXPECT_EQ(ByteVector(written.data(), written.data() + written.size()), unknown);
  // A record too short even to keep (its id readable): the placeholder stays in its
  // place, is no longer asked for and draws as nothing.
  object(ByteVector{0x15, 0x00, 0, 0, 0, 0, 0, 6, 0, 0});
  // The ten bytes are two holding the kind, six holding id 6, and two more. The id is enough to
  // tell which placeholder to give up.
  EXPECT_TRUE(traces.has("E QX: object record of 10 bytes refused: unknown obj - broken"));
  // A damaged picture object whose flags byte is the placeholder's is not one.
  object(pictureObject(7, 15, QuilloraObject::kFlagsPlaceholder));
  EXPECT_EQ(objectIds(), (std::vector<int64_t>{5, 6, 7}));
  EXPECT_TRUE(NullObject::is(archive->page()->objectAt(1)));
  EXPECT_FALSE(NullObject::is(archive->page()->objectAt(2)));
  // Object 6 is still a placeholder, but its refused record ended the asking; a repeat would bring
  // the same record again and never finish.
  EXPECT_EQ(io->take(), Lines{"RequestResource 15"});
  resource(15);
  EXPECT_TRUE(archive->isPageComplete());
  EXPECT_EQ(io->take(), Lines{});
  // Neither the unknown object, which nothing here can show, nor the given-up placeholder
  // holds drawing back: both draw as nothing.
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(40, 30);
  // A result of 3 equals the object count, so drawing went past the end. A placeholder still
  // awaited would have stopped it at its own index.
  EXPECT_EQ(archive->drawPageFrom(target.get(), 0, QuilloraPage::kDrawAll, Matrix23(), nullptr), 3);
  // Committed again, the page still names all three.
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  ASSERT_TRUE(archive->commitPage(edit));
  // No object is written, and ids 5 and 6 stay in the list although neither could be read.
  // Dropping them would lose the objects from the new version.
  EXPECT_EQ(io->take(), Lines{"WritePage 42 [5 6 7]"});
}

TEST_F(QuilloraArchiveTest, AnEraserPassLeavesAPlaceholderInPlace) {
  attach();
  // Object 5 is asked for but not delivered, so the edit copy below holds its placeholder.
  page(pageRecord(3, {5}));
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  Ptr<QuilloraObject> placeholder = edit->get(0);
  ASSERT_TRUE(NullObject::is(placeholder.get()));
  CArray<QuilloraWidthPoint> path;
  // The path crosses the 400 x 300 page at half its height with a width of 1000, so that an object
  // with any extent on the page would be hit.
  for (float x : {0.0f, 200.0f, 400.0f}) path.Add(QuilloraWidthPoint{0, x, 150.0f, 1000.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(400, 300);
  // The eraser replaces each object by what erase returns and drops those that give null.
  for (int i = edit->count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> result = edit->get(i)->erase(path, Matrix23(), work.get());
    if (!result) {
      // Removal is harmless to the loop because it runs from the top down: the indices still to be
      // visited do not shift.
      edit->removeObject(i);
    } else if (result != edit->get(i)) {
      edit->setObject(i, result);
    }
  }
  ASSERT_EQ(edit->count(), 1);
  // The same pointer, so erase returned the placeholder itself. A null would have deleted an
  // object that merely had not arrived.
  EXPECT_EQ(edit->get(0), placeholder);
}

TEST_F(QuilloraArchiveTest, ABrokenPageRecordIsTracedAndShowsNothing) {
  attach();
  page(pageRecord(3, {5}));
  io->take();
  listener.take();
  ByteVector broken = pageRecord(4, {5, 6});
  // Loses the last three bytes, so the record is shorter than its contents require.
  broken.resize(broken.size() - 3);
  page(broken);
  EXPECT_FALSE(archive->page());
  EXPECT_EQ(listener.take(), Lines{});
  EXPECT_TRUE(traces.has("exception * EditIO_Notify_OnPageData"));
  // The answer for 5 finds no page: it only counts down.
  object(pictureObject(5, 15));
  // The request made for page 3 was still counted, and the broken page added none of its own. The
  // answer ends the wait, and with no page there is nothing to search for gaps.
  EXPECT_EQ(archive->pendingCount(), 0);
  EXPECT_EQ(io->take(), Lines{});
}

TEST_F(QuilloraArchiveTest, ABrokenBriefPageIsTracedAndCostsNothingElse) {
  attach();
  page(pageRecord(3, {5, 6}));
  object(pictureObject(5, 15));
  Ptr<QuilloraPage> edit = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  io->take();
  listener.take();

  struct Case {
    const char* what;
    ByteVector record;
    const char* trace;
  };
  // The first two bytes give kind 0x00D, as in the short record below. At full fixed size with the
  // rest zero, it gets past a length check and has to fail for want of a picture.
  ByteVector noPicture = {0x00, 0xD0};
  noPicture.resize(QuilloraBriefPage::kRecordFixedSize, 0);
  const Case cases[] = {
      {"of another kind", pageRecord(3, {}), "exception * EditIO_Notify_OnBriefPageData"},
      {"cut short", ByteVector{0x00, 0xD0, 0, 0}, "exception * EditIO_Notify_OnBriefPageData"},
      {"without a picture", noPicture, "exception * EditIO_Notify_OnBriefPageData"},
  };
  for (const Case& c : cases) {
    Bytes b = bytesFrom(c.record);
    archive->EditIO_Notify_OnBriefPageData(&b);
    // The three cases share one trace text, so the total has to grow by one per case: 1, 2, then
    // 3.
    EXPECT_EQ(traces.count(c.trace), int(&c - cases) + 1) << c.what;
  }
  EXPECT_EQ(listener.take(), Lines{});
  EXPECT_EQ(io->take(), Lines{});
  // The same pointers as before: a brief page must not replace the copies a tool is working on.
  EXPECT_EQ(archive->getEditPage(false), edit);
  EXPECT_EQ(archive->getEditDocument(false), doc);
  EXPECT_EQ(archive->pendingCount(), 1);
  object(pictureObject(6, 16));
  // Object 5 is not asked for again, and object 6 still finds its place. The answer brings the
  // count to 0, which sets off the requests for both pictures, top object first.
  EXPECT_EQ(io->take(), (Lines{"RequestResource 16", "RequestResource 15"})) << "the pool went";
  listener.take();

  // A good one is shown to the listener and changes nothing either.
  Ptr<QuilloraPage> thumb = new QuilloraPage(3, 40, 30);
  QuilloraBriefPage brief(*thumb, 200, archive->meta().get());
  Bytes record = brief.toBin();
  archive->EditIO_Notify_OnBriefPageData(&record);
  EXPECT_EQ(listener.take(), Lines{"259"});
}

TEST_F(QuilloraArchiveTest, ToolsInfoKeepsItsBlobByTheHeaderRule) {
  attach();
  const uint8_t ten[] = {2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  archive->setToolsInfo(Bytes(ten, 10));
  const uint8_t header[] = {2, 0xA, 0xB, 0xC, 0xD, 0xE};
  // Six bytes are taken as a header: they overwrite the first six of the kept blob and leave its
  // last four, 6 to 9, in place. The channel is still sent exactly the six bytes given.
  archive->setToolsInfo(Bytes(header, 6));
  Ptr<Bytes> kept = archive->getToolRef();
  ASSERT_TRUE(kept);
  EXPECT_EQ(ByteVector(kept->data(), kept->data() + kept->size()),
            (ByteVector{2, 0xA, 0xB, 0xC, 0xD, 0xE, 6, 7, 8, 9}));
  EXPECT_EQ(io->take(), (Lines{"SetToolsInfo 10 bytes", "SetToolsInfo 6 bytes"}));
  // A new ten-byte blob replaces the cache.
  const uint8_t other[] = {2, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  archive->setToolsInfo(Bytes(other, 10));
  // A new blob is made instead of writing into the old one, so whoever still holds the old one
  // sees no change.
  EXPECT_NE(archive->getToolRef(), kept);

  // The store's blob is kept as it came and shown to the listener.
  Ptr<Bytes> fromStore = new Bytes(header, 6);
  archive->EditIO_Notify_OnToolsInfo(fromStore.get());
  // The header rule does not apply to the store's answer: its six bytes replace the ten kept
  // before, and the very blob handed in is held.
  EXPECT_EQ(archive->getToolRef(), fromStore);
  EXPECT_EQ(listener.take(), Lines{"3 6 bytes"});
  archive->setNotify(nullptr);
  archive->setNotify(&listener);
  EXPECT_FALSE(archive->getToolRef()) << "attaching again asks the store afresh";
  // Without a blob kept, a header alone is sent but not kept.
  archive->setToolsInfo(Bytes(header, 6));
  EXPECT_FALSE(archive->getToolRef());
}

TEST_F(QuilloraArchiveTest, APalmSizeIsAskedForAndStoredEvenWhenItIsZero) {
  attach();
  archive->setPalmSize(2.0f);
  EXPECT_EQ(io->take(), Lines{}) << "no key yet";
  archive->setPalmSizeKey(L"pk");
  archive->setPalmSize(0.0f);
  EXPECT_EQ(io->take(), (Lines{"RequestPalmSize pk", "SendPalmSize pk 0"}));
  // The listener hears of the new size at once, without an answer from the store. Zero is a size
  // like any other and must not be mistaken for "not set".
  EXPECT_EQ(listener.take(), Lines{"5 pk 0"});
  // The key differs from the current "pk", and the listener is told all the same; it gets the key
  // along with the size to tell them apart.
  archive->EditIO_Notify_OnPalmSize(L"other", 2.5f);
  EXPECT_EQ(listener.take(), Lines{"5 other 2.5"});
}

TEST_F(QuilloraArchiveTest, ANewDocumentIsOneEmptyPageAndTheOnlyVersion) {
  attach();
  archive->newDocument();
  // The page goes before the version that names it. RequestInfo and OpenCurrent then ask the store
  // for its state afresh.
  EXPECT_EQ(io->take(),
            (Lines{"WritePage 42 []", "WriteDocument 43 [42] at 0", "RequestInfo 11", "OpenCurrent 0"}));
  // 400 x 300 inside margins 10, 20, 30, 40.
  EXPECT_EQ(io->pages.back()->width(), 360);
  // Height is 300 less 20 and 40; the width above is 400 less 10 and 30.
  EXPECT_EQ(io->pages.back()->height(), 240);
  // Shown straight away, being the same page object that was handed to the channel.
  EXPECT_EQ(archive->page(), io->pages.back());
}

TEST_F(QuilloraArchiveTest, APageLoadedByTheCallerIsShownWithoutNotice) {
  attach();
  Bytes record = bytesFrom(pageRecord(3, {5}));
  archive->loadPageBin(record);
  EXPECT_EQ(archive->page()->id(), 3);
  EXPECT_EQ(io->take(), Lines{"RequestObject 5"});
  // The caller already knows of the page it loaded, so no page notice comes. Missing objects are
  // requested as for a page from the store.
  EXPECT_EQ(listener.take(), Lines{});
  object(pictureObject(5, 15));
  resource(15);
  EXPECT_TRUE(archive->isPageComplete());
  EXPECT_TRUE(traces.has("release resourcePool"));
}

TEST_F(QuilloraArchiveTest, WithoutAPageNothingIsDrawn) {
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(40, 30);
  // The archive is not attached here. The -1 keeps "no page" apart from 0, which means that
  // drawing stopped at the first object.
  EXPECT_EQ(archive->drawPageFrom(target.get(), 0, QuilloraPage::kDrawAll, Matrix23(), nullptr), -1);
  IRect area(0, 0, 40, 30);
  archive->drawPage(area, target.get(), Matrix23(), QuilloraPage::kDrawAll);
  // The area is passed by reference and could be changed by the call; without a page it has to
  // come back as it was.
  EXPECT_EQ(area, IRect(0, 0, 40, 30));
  RectF extent;
  EXPECT_TRUE(archive->getDocumentExtent(extent).isEmpty());
  EXPECT_EQ(archive->getPageIndex(), 0);
}

}  // namespace
}  // namespace document
}  // namespace quillora
