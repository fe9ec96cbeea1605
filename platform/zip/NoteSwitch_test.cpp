// A restore of real notes (made by a disk store) stopped at every write point, as by a
// kill (what was written stays) or by a power cut (what was not flushed is lost), or
// failing at any one of them; then the store is started on the workspace, itself stopped
// at every write point of its open and started again. Every store must find the old notes
// or the restored ones, whole, never neither and never a mix.
#include "platform/zip/NoteSwitch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/zip/ExtractNoteDatabase.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace zip {
namespace {

using bitmap::testsupport::TraceRecorder;
using dataspace::StorageFile;
using namespace dataspace::testsupport;
using os::testsupport::MemoryFileSystem;
using os::testsupport::u16;

// Edits into the store on workspace name of files, then the store closed.
void edit(MemoryFileSystem& files, const std::string& name, const std::vector<ByteVector>& records) {
  DiskWorkspace workspace(files, name);
  Ptr<StorageFile> store = workspace.open();
  for (const ByteVector& record : records) workspace.send(*store, record);
}

// What a store started on W finds, and whether it was acceptable. failing, when set,
// answers the file operations of the store's open (not those of the look that follows).
Lines reopen(MemoryFileSystem& files, std::function<os::OsError(MemoryFileSystem::Op, const std::string&)> failing = {}) {
  TraceRecorder trace;
  DiskWorkspace workspace(files);
  files.failWith = std::move(failing);
  Ptr<StorageFile> store = workspace.open();
  files.failWith = nullptr;
  Lines out;
  for (const std::string& line : trace.take()) {
    if (line.find("does not load") != std::string::npos || line.find("left out") != std::string::npos) {
      out.push_back("broken: " + line);
    }
  }
  const Lines state = workspace.describeAll(*store);
  out.insert(out.end(), state.begin(), state.end());
  return out;
}

std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

class NoteSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.putFolder("A");
    // The notes in W: a page with a stroke.
    edit(files_, "W", {commandWithInt(0xF22, 0), penRecord(3, 3), pageRecord(4, {3}), documentRecord(5, {4})});
    // The backup's notes, from V: two pages, two strokes and a picture.
    edit(files_, "V",
         {commandWithInt(0xF22, 0), penRecord(3, 0x33), penRecord(6, 6), pageRecord(7, {3, 6}), pageRecord(9, {}),
          resourceRecord(0x301, 11, ByteVector(300, 0x5A)), objectRecord(0x101, 12, {11}, ByteVector(36, 0)),
          pageRecord(13, {12}), documentRecord(14, {7, 13}, 1)});
    ASSERT_EQ(verifiedZipFolder(files_, CString(u16("V\\doc_edit\\")), CString(u16("A\\in.quillora3")), nullptr), 1);
    files_.put("W\\doc_brief\\4.briefpage.bin", {1, 2});
    {
      MemoryFileSystem before = files_.clone();
      oldNotes_ = reopen(before);
      MemoryFileSystem after = files_.clone();
      ASSERT_EQ(restore(after), kExtracted);
      newNotes_ = reopen(after);
    }
    ASSERT_NE(oldNotes_, newNotes_);
  }
  static int32_t restore(MemoryFileSystem& files) {
    return extractNoteDatabase(files, nullptr, CString(u16("A\\in.quillora3")), CString(u16("W")));
  }
  // The store started on files finds the old notes or the new ones, and nothing of the
  // switch is left.
  void expectOldOrNew(MemoryFileSystem& files) {
    const Lines found = reopen(files);
    EXPECT_TRUE(found == oldNotes_ || found == newNotes_) << joined(found);
    EXPECT_FALSE(files.has("W\\restore.journal"));
    EXPECT_FALSE(files.has("W\\doc_held"));
    // Brief pages of the old pages never stand beside the new ones.
    if (found == newNotes_) {
      EXPECT_FALSE(files.has("W\\doc_brief\\4.briefpage.bin"));
    }
  }

  MemoryFileSystem files_;
  Lines oldNotes_, newNotes_;
};

TEST_F(NoteSwitchTest, AStopAtAnyPointOfARestoreOrOfTheNextOpenLeavesTheOldNotesOrTheNew) {
  int stops = 0;
  for (const bool powerCut : {false, true}) {
    for (int64_t point = 1;; ++point) {
      MemoryFileSystem files = files_.clone();
      files.crashAt(point);
      const int32_t code = restore(files);
      if (!files.crashed()) {
        EXPECT_EQ(code, kExtracted);
        break;
      }
      SCOPED_TRACE("restore stopped at point " + std::to_string(point) + (powerCut ? ", power cut" : ""));
      files.recover(powerCut);
      // The next open stopped in turn at each of its own write points.
      for (int64_t openPoint = 1;; ++openPoint) {
        MemoryFileSystem opened = files.clone();
        opened.crashAt(openPoint);
        {
          TraceRecorder quiet;
          DiskWorkspace workspace(opened);
          workspace.open();
        }
        if (!opened.crashed()) break;
        SCOPED_TRACE("open stopped at point " + std::to_string(openPoint));
        ++stops;
        opened.recover(powerCut);
        expectOldOrNew(opened);
      }
      expectOldOrNew(files);
    }
  }
  EXPECT_GT(stops, 0);
}

TEST_F(NoteSwitchTest, AFailureAtAnyPointOfARestoreLeavesTheOldNotesUnlessItSaysOtherwise) {
  for (int failing = 1;; ++failing) {
    MemoryFileSystem files = files_.clone();
    int seen = 0;
    files.failWith = [&](MemoryFileSystem::Op, const std::string&) -> os::OsError {
      return ++seen == failing ? os::kErrorAccessDenied : 0;
    };
    const int32_t code = restore(files);
    files.failWith = nullptr;
    if (seen < failing) {
      EXPECT_EQ(code, kExtracted);
      break;
    }
    SCOPED_TRACE("failing operation " + std::to_string(failing) + ", code " + std::to_string(code));
    const Lines found = reopen(files);
    EXPECT_EQ(found, code == kExtracted ? newNotes_ : oldNotes_) << joined(found);
    EXPECT_EQ(files.has("W\\doc_brief\\4.briefpage.bin"), code != kExtracted);
    EXPECT_FALSE(files.has("W\\restore.journal"));
    EXPECT_FALSE(files.has("W\\doc_held"));
  }
}

// A restore stopped at any point, then the next open failing at any one of its
// operations (a scanner holding a file, a disk that refuses a write): that open, too,
// shows the old notes or the new ones, and so does the open after it.
TEST_F(NoteSwitchTest, AFailureAtAnyPointOfTheOpenAfterAStoppedRestoreLeavesTheOldNotesOrTheNew) {
  for (int64_t point = 1;; ++point) {
    MemoryFileSystem stopped = files_.clone();
    stopped.crashAt(point);
    restore(stopped);
    if (!stopped.crashed()) break;
    stopped.recover(false);
    for (int failing = 1;; ++failing) {
      MemoryFileSystem files = stopped.clone();
      int seen = 0;
      const Lines found = reopen(files, [&](MemoryFileSystem::Op, const std::string&) -> os::OsError {
        return ++seen == failing ? os::kErrorAccessDenied : 0;
      });
      if (seen < failing) break;
      SCOPED_TRACE("restore stopped at point " + std::to_string(point) + ", open failing at operation " +
                   std::to_string(failing));
      EXPECT_TRUE(found == oldNotes_ || found == newNotes_) << joined(found);
      expectOldOrNew(files);
    }
  }
}

// A program holds the set-aside notes, and nothing can be made in doc_edit either: the
// restore leaves the switch to the next open. That open, while the folder still will not
// move, copies the old notes back and starts on them; later opens find them too.
TEST_F(NoteSwitchTest, AnOpenWhileTheOldNotesCannotMoveBackCopiesThemBack) {
  using Op = MemoryFileSystem::Op;
  MemoryFileSystem files = files_.clone();
  files.failWith = [](Op op, const std::string& path) -> os::OsError {
    return path == "W\\doc_edit" && (op == Op::move || op == Op::makeFolder) ? os::kErrorAccessDenied : 0;
  };
  EXPECT_EQ(restore(files), kNotesSetAside);
  EXPECT_FALSE(files.has("W\\doc_edit"));
  files.failWith = [](Op op, const std::string& path) -> os::OsError {
    return op == Op::move && path == "W\\doc_edit" ? os::kErrorAccessDenied : 0;
  };
  EXPECT_EQ(reopen(files), oldNotes_);
  files.failWith = nullptr;
  EXPECT_EQ(reopen(files), oldNotes_);
  EXPECT_FALSE(files.has("W\\doc_held"));
  EXPECT_FALSE(files.has("W\\restore.journal"));
}

// While the old notes can neither move back nor be copied back, a store opened on the
// workspace has no notes to show: it says so, takes no change and writes nothing there,
// so that the next open puts the notes back with nothing set beside them. The same for
// notes that a restore of an older version left set aside without a journal.
TEST_F(NoteSwitchTest, AStoreOpenedWhileTheNotesCannotComeBackTakesNoChange) {
  using Op = MemoryFileSystem::Op;
  for (const bool journaled : {true, false}) {
    SCOPED_TRACE(journaled ? "a switch with its journal" : "notes set aside without a journal");
    MemoryFileSystem files = files_.clone();
    if (journaled) {
      files.failWith = [](Op op, const std::string& path) -> os::OsError {
        return path == "W\\doc_edit" && (op == Op::move || op == Op::makeFolder) ? os::kErrorAccessDenied : 0;
      };
      ASSERT_EQ(restore(files), kNotesSetAside);
    } else {
      ASSERT_EQ(files.move(u16("W\\doc_edit"), u16("W\\doc_held")), 0u);
    }
    // The folder still will not move back, and no file can be made in doc_edit.
    files.failWith = [](Op op, const std::string& path) -> os::OsError {
      const bool inNotes = path.rfind("W\\doc_edit\\", 0) == 0;
      return (op == Op::move && path == "W\\doc_edit") || (op == Op::create && inNotes) ? os::kErrorAccessDenied : 0;
    };
    {
      TraceRecorder quiet;
      DiskWorkspace workspace(files);
      Ptr<StorageFile> store = workspace.open();
      files.failWith = nullptr;
      EXPECT_NE(store->heldBack(), 0u);
      workspace.commit(*store, {100}, 101, {100}, 102, {101});
    }
    EXPECT_TRUE(files.filesIn("W\\doc_edit").empty());
    EXPECT_EQ(reopen(files), oldNotes_);
    EXPECT_FALSE(files.has("W\\doc_edit.1"));
    EXPECT_FALSE(files.has("W\\doc_held"));
    EXPECT_FALSE(files.has("W\\doc_held.1"));
    EXPECT_FALSE(files.has("W\\restore.journal"));
  }
}

}  // namespace
}  // namespace zip
}  // namespace quillora
