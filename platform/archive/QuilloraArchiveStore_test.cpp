// The archive on its real parts: an edit channel with its send and receive threads and a
// memory store, the UI thread being the test's own (a dispatcher it pumps). Commits read
// back through a second archive, undo and redo, and what happens when the store holds
// on to the channel's threads. Runs under ThreadSanitizer too.
#include "platform/archive/QuilloraArchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/archive/NullObject.h"
#include "platform/document/QuilloraBitmapObject.h"

namespace quillora {
namespace document {
namespace {

using dataspace::DirectBinaryIO;
using dataspace::testsupport::ByteVector;
using dataspace::testsupport::Gate;
using dataspace::testsupport::UiDispatcher;
using dataspace::testsupport::RecordingUserInfo;
using dataspace::testsupport::TappedStore;
using dataspace::testsupport::TraceLines;
using testsupport::RecordingArchiveListener;

constexpr uint32_t kShortWaitMs = 20;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// A 20 x 22 picture: a blue-to-green ramp with a red diagonal.
Ptr<QuilloraResourceBitmap> rampPicture() {
  return testsupport::picture(20, 22, [](int u, int v) {
    if (u == v) return 0xFFE02020u;
    return 0xFF000000u | uint32_t(v * 11) << 8 | uint32_t(255 - u * 12);
  });
}

// The page shown, drawn over white onto a bitmap of the page's size.
Ptr<bitmap::wBitmap32> drawn(QuilloraArchive& archive) {
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(400, 300);
  target->FillRect(0, 0, 400, 300, 0xFFFFFFFF);
  IRect area(0, 0, 400, 300);
  archive.drawPage(area, target.get(), Matrix23(), QuilloraPage::kDrawAll);
  return target;
}

bool samePixels(const bitmap::wBitmap32& a, const bitmap::wBitmap32& b) {
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.row(y)[x] != b.row(y)[x]) return false;
    }
  }
  return true;
}

class QuilloraArchiveStoreTest : public ::testing::Test {
 protected:
  // An archive on a new channel to the store.
  Ptr<QuilloraArchive> open(uint32_t waitMs = DirectBinaryIO::kUnlockWaitMs) {
    return new QuilloraArchive(new DirectBinaryIO(store, waitMs));
  }
  bool complete(QuilloraArchive& archive) {
    return dispatcher.pumpUntil([&] { return archive.page() && archive.isPageComplete(); });
  }

  UiDispatcher dispatcher;
  ZlibPngCodec codec;
  ScopedPngCodec use{&codec};
  RecordingUserInfo user;
  Ptr<TappedStore> store = new TappedStore(&user, 400, 300, 1);
  RecordingArchiveListener listener;
};

TEST_F(QuilloraArchiveStoreTest, ACommitReadsBackByteForByteAndUndoAndRedoTakeItAwayAndBack) {
  Ptr<QuilloraArchive> editor = open();
  editor->setNotify(&listener);
  ASSERT_TRUE(complete(*editor));
  EXPECT_EQ(editor->lastId(), 2) << "version 1 of page 2";

  // What a tool does on release.
  Ptr<QuilloraPage> page = editor->getEditPage(false);
  Ptr<QuilloraDocument> doc = editor->getEditDocument(false);
  Ptr<QuilloraResourceBitmap> picture = rampPicture();
  ASSERT_TRUE(editor->addResource(picture));
  Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture, 0, 5.0f, 0.0f, 200.0f, 150.0f);
  ASSERT_TRUE(editor->addObject(object));
  page->insert(page->count(), object);
  ASSERT_TRUE(editor->commitPage(page));
  doc->replacePage(editor->getPageIndex(), page->id());
  ASSERT_TRUE(editor->commitDocument(doc, true));
  EXPECT_EQ(picture->id(), 3);
  EXPECT_EQ(object->id(), 4);
  EXPECT_EQ(page->id(), 5);
  EXPECT_EQ(doc->id(), 6);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return editor->historyIds().GetSize() == 2 && editor->historyConfirmed(); }));
  EXPECT_EQ(testsupport::idList(editor->historyIds()), "[1 6]");
  Ptr<bitmap::wBitmap32> before = drawn(*editor);
  editor->setNotify(nullptr);

  // A second archive on the same store gets every byte back.
  Ptr<QuilloraArchive> reader = open();
  RecordingArchiveListener readerListener;
  reader->setNotify(&readerListener);
  ASSERT_TRUE(complete(*reader));
  const auto checkReadBack = [&](const char* when) {
    ASSERT_EQ(reader->page()->id(), 5) << when;
    ASSERT_EQ(reader->page()->count(), 1) << when;
    Ptr<QuilloraObject> back = reader->page()->get(0);
    EXPECT_EQ(bytesOf(back->toBin()), bytesOf(object->toBin())) << when;
    Ptr<QuilloraResource> backPicture = back->getResource(3, 0);
    ASSERT_TRUE(backPicture) << when;
    EXPECT_EQ(backPicture->state(), QuilloraResource::kLoaded) << when;
    EXPECT_EQ(bytesOf(backPicture->toBin()), bytesOf(picture->toBin())) << when;
    EXPECT_TRUE(samePixels(*drawn(*reader), *before)) << when;
  };
  checkReadBack("read back");
  EXPECT_EQ(reader->document()->id(), 6);
  EXPECT_EQ(reader->historyIndex(), 1);
  EXPECT_EQ(reader->lastId(), 6);
  EXPECT_TRUE(testsupport::writePngFile(*drawn(*reader), "archive_store_read_back.png"));

  // Undo: the version before, whose page is empty.
  ASSERT_TRUE(reader->canUndo());
  reader->moveInHistory(-1);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return reader->page() && reader->page()->id() == 2; }));
  EXPECT_EQ(reader->page()->count(), 0);
  EXPECT_EQ(reader->document()->id(), 1);
  EXPECT_TRUE(reader->canRedo());
  // Redo: the picture is back, asked for again from the store.
  reader->moveInHistory(+1);
  ASSERT_TRUE(dispatcher.pumpUntil(
      [&] { return reader->page() && reader->page()->id() == 5 && reader->isPageComplete(); }));
  checkReadBack("after redo");
  reader->setNotify(nullptr);
}

TEST_F(QuilloraArchiveStoreTest, APalmSizeOfZeroIsStored) {
  Ptr<QuilloraArchive> archive = open();
  archive->setNotify(&listener);
  ASSERT_TRUE(complete(*archive));
  user.take();
  listener.take();
  archive->setPalmSizeKey(L"pen");
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return !listener.changes.empty(); }));
  EXPECT_EQ(listener.take(), std::vector<std::string>{"5 pen 2.5"});
  archive->setPalmSize(0.0f);
  std::vector<std::string> calls;
  ASSERT_TRUE(dispatcher.pumpUntil([&] {
    for (std::string& call : user.take()) calls.push_back(std::move(call));
    return calls.size() >= 2;
  }));
  EXPECT_EQ(calls, (std::vector<std::string>{"getPalmSize pen", "setPalmSize pen 0"}));
  archive->setNotify(nullptr);
}

// The store already holds page 5 with picture object 4 (picture 3) as version 6.
void fillStore(TappedStore& store, Ptr<QuilloraResourceBitmap>& picture, Ptr<QuilloraBitmapObject>& object) {
  picture = rampPicture();
  picture->setId(3);
  object = QuilloraBitmapObject::create(picture, 0, 5.0f, 0.0f, 200.0f, 150.0f);
  object->setId(4);
  dataspace::testsupport::sendRecord(store, bytesOf(picture->toBin()));
  dataspace::testsupport::sendRecord(store, bytesOf(object->toBin()));
  dataspace::testsupport::sendRecord(store, dataspace::testsupport::pageRecord(5, {4}));
  dataspace::testsupport::sendRecord(store, dataspace::testsupport::documentRecord(6, {5}));
}

// A page committed while one of its objects is still a placeholder: the object arrives
// and takes the placeholder's place while the send thread may still be handing the page
// on. The record that reaches the store is the page as committed, made before the swap.
TEST_F(QuilloraArchiveStoreTest, APageCommittedWithAPlaceholderReachesTheStoreAsCommitted) {
  Ptr<QuilloraResourceBitmap> picture;
  Ptr<QuilloraBitmapObject> object;
  fillStore(*store, picture, object);
  Gate objectAsked;
  store->holdNext(0xF25, &objectAsked);
  Ptr<QuilloraArchive> archive = open();
  archive->setNotify(&listener);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return archive->page() != nullptr; }));
  ASSERT_TRUE(store->waitHeld());
  ASSERT_TRUE(NullObject::is(archive->page()->objectAt(0)));

  Ptr<QuilloraPage> page = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  Ptr<QuilloraResourceBitmap> second = rampPicture();
  ASSERT_TRUE(archive->addResource(second));
  Ptr<QuilloraBitmapObject> added = QuilloraBitmapObject::create(second, 0, 2.0f, 0.0f, 60.0f, 60.0f);
  ASSERT_TRUE(archive->addObject(added));
  page->insert(page->count(), added);
  ASSERT_TRUE(archive->commitPage(page));
  doc->replacePage(archive->getPageIndex(), page->id());
  ASSERT_TRUE(archive->commitDocument(doc, true));
  const ByteVector committed = bytesOf(page->toBin());

  objectAsked.open();
  // Versions 1 and 6 of the store's content, then the commit.
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return archive->isPageComplete() && archive->historyConfirmed() && archive->historyIds().GetSize() == 3; }));
  EXPECT_EQ(archive->page(), page);
  EXPECT_FALSE(NullObject::is(page->objectAt(0))) << "the object took the placeholder's place";
  ASSERT_EQ(store->receivedOf(0x00C).size(), 2u) << "the page of the store's content, then the commit";
  EXPECT_EQ(store->receivedOf(0x00C)[1], committed);
  archive->setNotify(nullptr);
}

// A codec whose decoding waits at a gate while armed: the receive thread stays inside a
// picture's record as long as the test wants.
class HeldCodec : public PngCodec {
 public:
  Decoded decode(const uint8_t* data, int32_t size, PngPicture& out) override {
    if (armed.exchange(false)) {
      entered.open();
      if (!release.pass()) ADD_FAILURE() << "the decoding was never let go";
    }
    return inner.decode(data, size, out);
  }
  EncodeStatus encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, Bytes& out) override {
    return inner.encode(pixels, width, height, pitch, out);
  }
  std::atomic<bool> armed{false};
  Gate entered;
  Gate release;
  ZlibPngCodec inner;
};

// The store holds on to both of the channel's threads for longer than UnlockEdit waits:
// the send thread with a record at its door, the receive thread inside the picture the
// store sent. The view detaches and destroys its archive; when the store lets go, the
// threads drop what they hold instead of reaching the archive that is gone.
TEST_F(QuilloraArchiveStoreTest, AStoreHeldBeyondTheWaitOfUnlockEditNeverReachesTheArchiveOnceItIsGone) {
  TraceLines traces;
  HeldCodec held;
  ScopedPngCodec useHeld(&held);
  Ptr<QuilloraResourceBitmap> picture;
  Ptr<QuilloraBitmapObject> object;
  fillStore(*store, picture, object);

  Ptr<DirectBinaryIO> channel = new DirectBinaryIO(store, kShortWaitMs);  // the view's own reference
  Ptr<QuilloraArchive> archive = new QuilloraArchive(channel);
  held.armed = true;
  archive->setNotify(&listener);
  // The page, then its object; the object's picture is where the receive thread stays.
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return held.entered.isOpen(); }));
  Gate door;
  store->holdNext(0xF22, &door);
  archive->gotoPage(0);
  ASSERT_TRUE(store->waitHeld());

  archive->setNotify(nullptr);
  EXPECT_EQ(traces.count("a thread outlived the wait of UnlockEdit"), 2);
  archive = nullptr;
  held.release.open();
  door.open();
  EXPECT_TRUE(traces.waitFor("DirectBinaryIO dropped a reply (15) after UnlockEdit"));
  channel = nullptr;  // joins both threads
  EXPECT_EQ(traces.count("!! exit DirectBinaryIO SendThead !!"), 1);
  EXPECT_EQ(traces.count("!! exit DirectBinaryIO ReceiveThead !!"), 1);
  dispatcher.runWakes();
  EXPECT_FALSE(store->HasNotify());
}


// Undo and redo pressed before the store has answered the commits just made: the
// history replies of those commits arrive after the moves and must not take the moves
// back. The test's UI thread does not pump during a burst, so every reply is late. After
// the burst the archive shows the version it moved to, and a second archive opened on
// the store finds the store there as well.
TEST_F(QuilloraArchiveStoreTest, UndoAndRedoBeforeTheStoreAnswersACommitAreKept) {
  struct Case {
    const char* name;
    int32_t pages;     // of the store
    bool turn;         // turn to the last page (settled) before the burst
    int settled;       // commits answered before the burst
    const char* burst;  // c commit, u undo, r redo; nothing pumped in between
    int32_t index;     // where the archive and the store end
    int32_t versions;
  };
  const Case kCases[] = {
      {"undo right after the first commit", 1, false, 0, "cu", 0, 2},
      {"undo right after a later commit", 1, false, 1, "cu", 1, 3},
      {"undo and redo right after a commit", 1, false, 1, "cur", 2, 3},
      {"two undos right after two commits", 1, false, 0, "ccuu", 0, 3},
      {"a commit between two undos", 1, false, 1, "cucu", 1, 3},
      {"undo after a page turn and an edit: the turn stays", 3, true, 0, "cu", 1, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Ptr<TappedStore> own = new TappedStore(&user, 400, 300, c.pages);
    Ptr<QuilloraArchive> editor = new QuilloraArchive(new DirectBinaryIO(own));
    RecordingArchiveListener heard;
    editor->setNotify(&heard);
    ASSERT_TRUE(complete(*editor));
    // A clear as the view does it: a blank page, then the version showing it.
    const auto commit = [&] {
      Ptr<QuilloraDocument> doc = editor->getEditDocument(false);
      return editor->commitPageEdit(editor->getEditPage(true), doc);
    };
    for (int i = 0; i < c.settled; ++i) {
      ASSERT_TRUE(commit());
      ASSERT_TRUE(dispatcher.pumpUntil([&] { return editor->historyIds().GetSize() == i + 2 && editor->historyConfirmed(); }));
    }
    if (c.turn) {
      editor->gotoPage(c.pages - 1);
      ASSERT_TRUE(complete(*editor));
    }
    for (const char* step = c.burst; *step; ++step) {
      if (*step == 'c') ASSERT_TRUE(commit());
      if (*step == 'u') editor->moveInHistory(-1);
      if (*step == 'r') editor->moveInHistory(+1);
    }
    // The palm size asked last comes back after every answer to the burst.
    editor->setPalmSizeKey(L"mark");
    ASSERT_TRUE(dispatcher.pumpUntil([&] {
      bool marked = false;
      for (const std::string& change : heard.changes) marked = marked || change.rfind("5 mark", 0) == 0;
      return marked && editor->isPageComplete();
    }));
    EXPECT_EQ(editor->historyIds().GetSize(), c.versions) << testsupport::idList(editor->historyIds());
    ASSERT_EQ(editor->historyIndex(), c.index) << testsupport::idList(editor->historyIds());
    ASSERT_TRUE(editor->document());
    EXPECT_EQ(editor->document()->id(), editor->historyIds()[c.index]) << "the version shown is the one moved to";
    const CArray<int64_t> ids = editor->historyIds();
    editor->setNotify(nullptr);

    Ptr<QuilloraArchive> reader = new QuilloraArchive(new DirectBinaryIO(own));
    RecordingArchiveListener readerHeard;
    reader->setNotify(&readerHeard);
    ASSERT_TRUE(complete(*reader));
    EXPECT_EQ(testsupport::idList(reader->historyIds()), testsupport::idList(ids));
    EXPECT_EQ(reader->historyIndex(), c.index) << "the store's own position";
    reader->setNotify(nullptr);
  }
}

}  // namespace
}  // namespace document
}  // namespace quillora
