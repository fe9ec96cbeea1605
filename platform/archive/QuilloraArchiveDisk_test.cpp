// The editor's archive end to end once more, on a disk store of real files (a scratch
// folder; Windows paths under Wine): a stroke and a picture drawn and committed through
// the edit channel, the store closed, a new store opened on the same folder, and both
// come back byte for byte through a new channel, with undo and redo. Runs under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/TraceTestSupport.h"

namespace quillora {
namespace document {
namespace {

using dataspace::DirectBinaryIO;
using dataspace::StorageFile;
using dataspace::testsupport::ByteVector;
using dataspace::testsupport::UiDispatcher;
using dataspace::testsupport::RecordingUserInfo;
using os::testsupport::TempFolder;
using testsupport::RecordingArchiveListener;

ByteVector bytesOf(const Bytes& b) { return ByteVector(b.data(), b.data() + b.size()); }

// A pen stroke as a pen hands it to the archive: a record of kind 0x201 with the common
// prefix and its points. No reader here knows it, so it draws nothing; the store and a
// reading archive keep its record as it is.
class PenLikeStroke : public QuilloraObject {
 public:
  explicit PenLikeStroke(std::vector<float> points) : QuilloraObject(0, 0), points_(std::move(points)) {}

  Ptr<QuilloraObject> clone() const override { return new PenLikeStroke(points_); }
  Ptr<QuilloraObject> erase(const CArray<QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) override {
    return this;
  }
  Bytes toBin() const override {
    ByteVector r = dataspace::testsupport::headAndId(0x201, id());
    dataspace::testsupport::put32(r, 0);
    r.push_back(flags());
    r.push_back(0);
    dataspace::testsupport::put32(r, static_cast<uint32_t>(points_.size()));
    for (float p : points_) dataspace::testsupport::putFloat(r, p);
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
  QuilloraPoint* checkKeyPoint(const QuilloraPoint*, const Matrix23*, QuilloraPoint&) override { return nullptr; }

 private:
  std::vector<float> points_;
};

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

class QuilloraArchiveDiskTest : public ::testing::Test {
 protected:
  Ptr<StorageFile> openStore(const std::string& workspace = "Quillora3") {
    return new StorageFile(&user, CString(temp / workspace), 400, 300, 0, 0, 0, 0, 0,
                           StorageFile::Environment{&os::nativeFileSystem(), CString(temp / "Documents"),
                                                    &dataspace::testsupport::fixedClock});
  }
  bool complete(QuilloraArchive& archive) {
    return dispatcher.pumpUntil([&] { return archive.page() && archive.isPageComplete(); });
  }

  TempFolder temp;
  UiDispatcher dispatcher;
  ZlibPngCodec codec;
  ScopedPngCodec use{&codec};
  RecordingUserInfo user;
};

TEST_F(QuilloraArchiveDiskTest, AStrokeCommittedThroughTheChannelIsThereByteForByteInANewStore) {
  ASSERT_FALSE(temp.path().empty());
  const Ptr<QuilloraResourceBitmap> picture = testsupport::picture(20, 22, [](int u, int v) {
    if (u == v) return 0xFFE02020u;
    return 0xFF000000u | uint32_t(v * 11) << 8 | uint32_t(255 - u * 12);
  });
  const Ptr<PenLikeStroke> stroke = new PenLikeStroke({40, 60, 120, 80, 200, 140, 320, 150});
  Ptr<bitmap::wBitmap32> before;
  {
    Ptr<StorageFile> store = openStore();
    Ptr<QuilloraArchive> editor = new QuilloraArchive(new DirectBinaryIO(store));
    RecordingArchiveListener listener;
    editor->setNotify(&listener);
    ASSERT_TRUE(complete(*editor));
    EXPECT_EQ(editor->lastId(), 2) << "version 1 of page 2";

    // What a pen does on release, with a picture placed below the stroke.
    Ptr<QuilloraPage> page = editor->getEditPage(false);
    Ptr<QuilloraDocument> doc = editor->getEditDocument(false);
    ASSERT_TRUE(editor->addResource(picture));
    Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture, 0, 5.0f, 0.0f, 200.0f, 150.0f);
    ASSERT_TRUE(editor->addObject(object));
    page->insert(page->count(), object);
    ASSERT_TRUE(editor->addObject(stroke));
    page->insert(page->count(), stroke);
    ASSERT_TRUE(editor->commitPage(page));
    doc->replacePage(editor->getPageIndex(), page->id());
    ASSERT_TRUE(editor->commitDocument(doc, true));
    EXPECT_EQ(stroke->id(), 5);
    ASSERT_TRUE(dispatcher.pumpUntil([&] { return editor->historyIds().GetSize() == 2 && editor->historyConfirmed(); }));
    EXPECT_EQ(testsupport::idList(editor->historyIds()), "[1 7]");
    before = drawn(*editor);
    editor->setNotify(nullptr);
  }

  // On the disk: the stroke's record as it was drawn.
  std::vector<uint8_t> file;
  ASSERT_EQ(os::readWholeFile(os::nativeFileSystem(), temp / "Quillora3\\doc_edit\\5.object.bin", file), 0u);
  EXPECT_EQ(file, bytesOf(stroke->toBin()));

  // A new store on the folder, a new channel and archive: every byte back.
  Ptr<StorageFile> store = openStore();
  Ptr<QuilloraArchive> reader = new QuilloraArchive(new DirectBinaryIO(store));
  RecordingArchiveListener listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(complete(*reader));
  const auto checkReadBack = [&](const char* when) {
    ASSERT_EQ(reader->page()->id(), 6) << when;
    ASSERT_EQ(reader->page()->count(), 2) << when;
    EXPECT_EQ(bytesOf(reader->page()->get(1)->toBin()), bytesOf(stroke->toBin())) << when;
    Ptr<QuilloraResource> backPicture = reader->page()->get(0)->getResource(3, 0);
    ASSERT_TRUE(backPicture) << when;
    EXPECT_EQ(bytesOf(backPicture->toBin()), bytesOf(picture->toBin())) << when;
    EXPECT_TRUE(samePixels(*drawn(*reader), *before)) << when;
  };
  checkReadBack("in the new store");
  EXPECT_EQ(reader->document()->id(), 7);
  EXPECT_EQ(testsupport::idList(reader->historyIds()), "[1 7]");
  EXPECT_EQ(reader->lastId(), 7);
  // For a person to look at: the page as the new store gave it back.
  Bytes png;
  const Ptr<bitmap::wBitmap32> after = drawn(*reader);
  if (pngCodec()->encode(after->row(0), after->width(), after->height(), after->pitch(), png).ok()) {
    os::writeWholeFile(os::nativeFileSystem(), os::testsupport::u16("archive_disk_read_back.png"), png.data(),
                       static_cast<uint32_t>(png.size()));
  }

  reader->moveInHistory(-1);
  ASSERT_TRUE(dispatcher.pumpUntil([&] { return reader->page() && reader->page()->id() == 2; }));
  EXPECT_EQ(reader->page()->count(), 0);
  reader->moveInHistory(+1);
  ASSERT_TRUE(dispatcher.pumpUntil(
      [&] { return reader->page() && reader->page()->id() == 6 && reader->isPageComplete(); }));
  checkReadBack("after undo and redo");
  reader->setNotify(nullptr);
}

// A view that commits a stroke as a pen does and closes soon after (its WM_DESTROY
// detaches the archive): the stroke is in the workspace when it is opened again, however
// short the time between the two.
TEST_F(QuilloraArchiveDiskTest, AStrokeCommittedJustBeforeTheViewClosesIsKept) {
  constexpr int kRounds = 20;
  // A lost stroke has once been seen here under load and not since: the store's errors say
  // where it went. The reading archive knows no pen, so it calls each stroke broken.
  quillora::testsupport::TraceLines trace;
  const auto errors = [&] {
    std::string text;
    for (const std::string& line : trace.errors()) {
      if (line.find("Broken bin in BinaryIONotify_OnObjectData") == std::string::npos) text += "\n  " + line;
    }
    return text;
  };
  for (const int delayMs : {0, 1, 5, 20}) {
    const std::string workspace = "Delay" + std::to_string(delayMs);
    ASSERT_FALSE(temp.path().empty());
    for (int round = 0; round < kRounds; ++round) {
      Ptr<StorageFile> store = openStore(workspace);
      Ptr<QuilloraArchive> editor = new QuilloraArchive(new DirectBinaryIO(store));
      RecordingArchiveListener listener;
      editor->setNotify(&listener);
      ASSERT_TRUE(complete(*editor));
      ASSERT_EQ(editor->page()->count(), round) << "after " << delayMs << " ms: strokes lost before round " << round << errors();
      Ptr<QuilloraPage> page = editor->getEditPage(false);
      Ptr<QuilloraDocument> doc = editor->getEditDocument(false);
      const Ptr<PenLikeStroke> stroke = new PenLikeStroke({float(round), 10, float(round) + 5, 20});
      ASSERT_TRUE(editor->addObject(stroke));
      page->insert(page->count(), stroke);
      ASSERT_TRUE(editor->commitPage(page));
      doc->replacePage(editor->getPageIndex(), page->id());
      ASSERT_TRUE(editor->commitDocument(doc, true));
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      editor->setNotify(nullptr);
    }
    Ptr<StorageFile> store = openStore(workspace);
    Ptr<QuilloraArchive> reader = new QuilloraArchive(new DirectBinaryIO(store));
    RecordingArchiveListener listener;
    reader->setNotify(&listener);
    ASSERT_TRUE(complete(*reader));
    EXPECT_EQ(reader->page()->count(), kRounds) << "after " << delayMs << " ms" << errors();
    reader->setNotify(nullptr);
  }
  EXPECT_EQ(errors(), "");
}

}  // namespace
}  // namespace document
}  // namespace quillora
