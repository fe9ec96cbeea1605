// An object of each kind deleted from a note page, then the deletion undone and redone,
// on a disk store of real files (a scratch folder; Windows paths under Wine), as the page
// view, the pens and the select tool commit through the editor's archive. After every
// step the store is closed and a new one opened on the folder: the page it gives back,
// through a new channel and archive, is complete, holds exactly the records it held
// after the step taken back or made again, and draws the same pixels. A picture placed
// as the page view placed it before (the object made before its picture had an id) is
// among them; so is a page whose picture record names no picture, as such placing left
// it: the rest of that page shows, and undo and redo go on working. Runs under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/Pens.h"

namespace quillora {
namespace stroke {
namespace {

using dataspace::DirectBinaryIO;
using dataspace::StorageFile;
using document::QuilloraArchive;
using document::QuilloraBitmapObject;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;
using document::QuilloraResourceBitmap;
using document::testsupport::RecordingArchiveListener;
using os::testsupport::TempFolder;
using testsupport::ByteVector;
using testsupport::RecordBytes;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kSelectOwner = 7;

// An object that writes a record given byte for byte, its own id in bytes 2-7: one that
// this board reads as another kind, or not at all. It draws nothing and is never selected.
class RecordObject : public QuilloraObject {
 public:
  explicit RecordObject(ByteVector record) : QuilloraObject(0, 0), record_(std::move(record)) {}

  Ptr<QuilloraObject> clone() const override { return new RecordObject(record_); }
  Ptr<QuilloraObject> erase(const CArray<document::QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) override {
    return this;
  }
  Bytes toBin() const override {
    ByteVector r = record_;
    for (int i = 0; i < 6; ++i) r[2 + i] = static_cast<uint8_t>(id() >> (40 - 8 * i));
    return Bytes(r.data(), static_cast<int32_t>(r.size()));
  }
  void setResource(Ptr<QuilloraResource>) override {}
  Ptr<QuilloraResource> getResource(int64_t, int) override { return nullptr; }
  int Draw(bitmap::wSingleBufferBitmap*, int, const Matrix23&, IRect& area, bitmap::BitmapCache*) override {
    area = IRect::empty();
    return 1;
  }
  void getBounds(int, RectF&) override {}
  int selectAt(float, float, float, int) override { return 0; }
  int selectInPolygon(const float*, const float*, int, int) override { return 0; }
  int deselect(int) override { return 0; }
  int deselectAt(float, float, float, int) override { return 0; }
  int isSelectedAt(float, float, float, int) override { return 0; }
  int isSelectedBy(int) override { return 0; }
  Ptr<QuilloraObject> transform(int, const Matrix23*) override { return nullptr; }
  document::QuilloraPoint* checkKeyPoint(const document::QuilloraPoint*, const Matrix23*,
                                         document::QuilloraPoint&) override {
    return nullptr;
  }

 private:
  ByteVector record_;
};

// A picture record that names no picture (id 0), as a picture placed before its picture
// had an id was stored.
Ptr<QuilloraObject> pictureNamingNoPicture() {
  RecordBytes record;
  record.u16(0x1010).id48(0).u32(0).u8(0).u8(1);
  record.u32(0).u32(0);  // picture id 0
  for (float f : {3.0f, 0.0f, 40.0f, 40.0f, 40.0f, 100.0f, 40.0f, 100.0f}) record.f32(f);
  record.u32(0);  // no erase path
  return new RecordObject(record.bytes);
}

// An object of a kind no reader here knows (a text object of another version, say).
Ptr<QuilloraObject> unknownKindObject() {
  RecordBytes record;
  record.u16(0x1F00).id48(0).u32(0).u8(0).u8(0);
  for (int i = 0; i < 24; ++i) record.u8(static_cast<uint8_t>(i));
  return new RecordObject(record.bytes);
}

// A 30 x 20 picture: a ramp with a red diagonal.
Ptr<QuilloraResourceBitmap> rampPicture() {
  return document::testsupport::picture(30, 20, [](int u, int v) {
    if (u == v) return 0xFFE02020u;
    return 0xFF000000u | uint32_t(v * 11) << 8 | uint32_t(255 - u * 8);
  });
}

// What the page shown holds: each object's record, each picture's record after its
// object's, and the pixels it draws over white.
struct PageState {
  std::vector<ByteVector> records;
  std::vector<uint32_t> pixels;
  bool operator==(const PageState& other) const { return records == other.records && pixels == other.pixels; }
};

std::string describe(const PageState& state) {
  std::string out;
  for (const ByteVector& record : state.records) {
    out += "[" + std::to_string(record.size()) + " bytes, head " +
           std::to_string(record.size() >= 2 ? (record[0] << 8 | record[1]) : -1) + "] ";
  }
  int inked = 0;
  for (uint32_t p : state.pixels) inked += p != 0xFFFFFFFFu;
  return out + std::to_string(inked) + " pixels inked";
}

// One opening of the store on the folder, with a channel and an archive showing its
// current version's page; closing it closes the store.
class Session {
 public:
  Session(const TempFolder& temp, dataspace::testsupport::UiDispatcher& dispatcher)
      : dispatcher_(dispatcher),
        store_(new StorageFile(&user_, CString(temp / "Quillora3"), kWidth, kHeight, 0, 0, 0, 0, 0,
                               StorageFile::Environment{&os::nativeFileSystem(), CString(temp / "Documents"),
                                                        &dataspace::testsupport::fixedClock})),
        archive_(new QuilloraArchive(new DirectBinaryIO(store_))) {
    archive_->setNotify(&listener_);
  }
  ~Session() { archive_->setNotify(nullptr); }

  QuilloraArchive& archive() { return *archive_; }
  bool complete() {
    return dispatcher_.pumpUntil([&] { return archive_->page() && archive_->isPageComplete() && archive_->pagePending() == 0; });
  }
  // One edit of the page shown: edit changes the edit copy; the commit goes to the store,
  // which answers with the history that holds it.
  bool commit(const std::function<void(QuilloraArchive&, QuilloraPage&)>& edit) {
    if (!complete()) return false;
    Ptr<QuilloraPage> page = archive_->getEditPage(false);
    Ptr<document::QuilloraDocument> document = archive_->getEditDocument(false);
    if (!page || !document) return false;
    edit(*archive_, *page);
    for (int i = page->count() - 1; i >= 0; --i) {
      if (page->objectAt(i)->id() == 0) archive_->addObject(page->get(i));
    }
    if (!archive_->commitPageEdit(page, document)) return false;
    return dispatcher_.pumpUntil([&] { return archive_->historyConfirmed(); }) && complete();
  }
  // Undo (-1) or redo (+1), until the version moved to shows its page whole.
  bool move(int delta) {
    if (!complete()) return false;
    const int32_t to = archive_->historyIndex() + delta;
    if (to < 0 || to >= archive_->historyIds().GetSize()) return false;
    const int64_t version = archive_->historyIds()[to];
    archive_->moveInHistory(delta);
    return dispatcher_.pumpUntil([&] {
      return archive_->document() && archive_->document()->id() == version && archive_->page() &&
             archive_->isPageComplete() && archive_->pagePending() == 0;
    });
  }
  PageState state() {
    PageState out;
    QuilloraPage& page = *archive_->page();
    for (int i = 0; i < page.count(); ++i) {
      QuilloraObject& object = *page.objectAt(i);
      out.records.push_back(testsupport::bytesOf(object.toBin()));
      Ptr<QuilloraResource> picture = object.getResource(-1, 0);
      if (picture && picture->state() == QuilloraResource::kLoaded) {
        out.records.push_back(testsupport::bytesOf(picture->toBin()));
      }
    }
    Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(kWidth, kHeight);
    target->FillRect(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    IRect area(0, 0, kWidth, kHeight);
    archive_->drawPage(area, target.get(), Matrix23(), QuilloraPage::kDrawAll);
    for (int y = 0; y < kHeight; ++y) out.pixels.insert(out.pixels.end(), target->row(y), target->row(y) + kWidth);
    return out;
  }

 private:
  dataspace::testsupport::UiDispatcher& dispatcher_;
  dataspace::testsupport::RecordingUserInfo user_;
  RecordingArchiveListener listener_;
  Ptr<StorageFile> store_;
  Ptr<QuilloraArchive> archive_;
};

// How a case puts its object on the page (the edit copy), and takes it off again.
struct Kind {
  const char* what;
  std::function<void(QuilloraArchive&, QuilloraPage&)> place;
  // Whether the select tool deletes it (else the eraser's way: off the page whole).
  bool selectable;
  size_t records;  // of the object and its picture
};

class NoteObjectUndoTest : public ::testing::Test {
 protected:
  NoteObjectUndoTest() { installPens(); }

  dataspace::testsupport::UiDispatcher dispatcher;
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use{&codec};
};

TEST_F(NoteObjectUndoTest, DeleteUndoAndRedoOfEachKindOfObjectAreExactAcrossReopenedStores) {
  const Kind kKinds[] = {
      {"a picture placed as the page view placed it: its object made first",
       [](QuilloraArchive& archive, QuilloraPage& page) {
         Ptr<QuilloraResourceBitmap> picture = rampPicture();
         Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture, 1, 3.0f, 0.0f, 120.0f, 90.0f);
         archive.addResource(picture);
         archive.addObject(object);
         page.insert(page.count(), object);
       },
       true, 2},
      {"a picture its tool never added",
       [](QuilloraArchive&, QuilloraPage& page) {
         page.insert(page.count(), QuilloraBitmapObject::create(rampPicture(), 0, 2.0f, 0.0f, 200.0f, 100.0f));
       },
       true, 2},
      {"a pen stroke",
       [](QuilloraArchive&, QuilloraPage& page) {
         page.insert(page.count(), testsupport::normalObject({{{60, 200}, {160, 240}, {260, 210}}}, 6.0f, 0xFF2040C0));
       },
       true, 1},
      {"an object of a kind no reader here knows",
       [](QuilloraArchive&, QuilloraPage& page) { page.insert(page.count(), unknownKindObject()); }, false, 1},
  };
  const auto stroke = [](QuilloraArchive&, QuilloraPage& page) {
    page.insert(page.count(), testsupport::normalObject({{{40, 60}, {200, 140}, {360, 80}}}, 4.0f));
  };
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    PageState placed, deleted;
    // The object, then a stroke drawn over it, each committed; then the object deleted.
    {
      Session session(temp, dispatcher);
      ASSERT_TRUE(session.commit(kind.place));
      ASSERT_TRUE(session.commit(stroke));
      placed = session.state();
      ASSERT_EQ(placed.records.size(), kind.records + 1) << describe(placed);
    }
    {
      Session session(temp, dispatcher);
      ASSERT_TRUE(session.complete());
      EXPECT_TRUE(session.state() == placed) << describe(session.state()) << "\nplaced: " << describe(placed);
      ASSERT_TRUE(session.commit([&](QuilloraArchive&, QuilloraPage& page) {
        if (kind.selectable) {
          ASSERT_GT(page.objectAt(0)->selectInPolygon(nullptr, nullptr, 0, kSelectOwner), 0);
          page.extractSelection(kSelectOwner, nullptr, false);
        } else {
          page.removeObject(0);
        }
      }));
      deleted = session.state();
      EXPECT_EQ(deleted.records.size(), 1u) << describe(deleted);
    }
    // Undo, redo and undo again, each in a store opened anew, each checked in the next.
    const int kMoves[] = {-1, +1, -1};
    const PageState* expected = &deleted;
    for (const int delta : kMoves) {
      SCOPED_TRACE(delta < 0 ? "undo" : "redo");
      Session session(temp, dispatcher);
      ASSERT_TRUE(session.complete());
      EXPECT_TRUE(session.state() == *expected) << describe(session.state()) << "\nexpected: " << describe(*expected);
      ASSERT_TRUE(session.move(delta));
      expected = delta < 0 ? &placed : &deleted;
      EXPECT_TRUE(session.state() == *expected) << describe(session.state()) << "\nexpected: " << describe(*expected);
    }
    Session last(temp, dispatcher);
    ASSERT_TRUE(last.complete());
    EXPECT_TRUE(last.state() == placed) << describe(last.state());
  }
}

// A page whose picture record names no picture (stored so before the fix) shows its
// other objects at once, and undo and redo work on it: nothing is asked of the store
// that it cannot answer.
TEST_F(NoteObjectUndoTest, APictureRecordThatNamesNoPictureHoldsNothingUp) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const auto stroke = [](QuilloraArchive&, QuilloraPage& page) {
    page.insert(page.count(), testsupport::normalObject({{{40, 60}, {200, 140}, {360, 80}}}, 4.0f));
  };
  PageState withStroke;
  {
    Session session(temp, dispatcher);
    ASSERT_TRUE(session.commit([](QuilloraArchive&, QuilloraPage& page) {
      page.insert(page.count(), pictureNamingNoPicture());
    }));
    ASSERT_TRUE(session.commit(stroke));
    withStroke = session.state();
    ASSERT_TRUE(session.commit([](QuilloraArchive&, QuilloraPage& page) { page.removeObject(1); }));
  }
  Session session(temp, dispatcher);
  ASSERT_TRUE(session.complete()) << "the page shows although its picture never comes";
  ASSERT_TRUE(session.move(-1)) << "undo";
  EXPECT_TRUE(session.state() == withStroke) << describe(session.state()) << "\nexpected: " << describe(withStroke);
  ASSERT_TRUE(session.move(+1)) << "redo";
  EXPECT_EQ(session.state().records.size(), 1u);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
