// Restoring notes from an archive, in memory: a backup made by zipFolder comes back
// whole, and an archive that is damaged, is not notes or names files outside its folder,
// or a disk that fails at any step, leaves the current notes as they were.
#include "platform/zip/ExtractNoteDatabase.h"

#include <atomic>
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/zip/ZipFileCalls.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace zip {
namespace {

using os::testsupport::MemoryFileSystem;
using os::testsupport::u16;
using Content = std::vector<uint8_t>;
using Folder = std::map<std::string, Content>;

Content pattern(size_t size, int seed) {
  Content out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(i * 7 + seed + i / 251);
  return out;
}

// An archive with these entries under these names, as another program might write it;
// stored (not deflated) when asked, so that a test can damage a known byte.
Content archiveOf(const std::vector<std::pair<std::string, Content>>& entries, bool stored = false) {
  MemoryFileSystem scratch;
  Context context{&scratch};
  zlib_filefunc64_def calls = callsOn(context);
  os::Utf16String path = u16("a.zip");
  zipFile zip = zipOpen2_64(&path, APPEND_STATUS_CREATE, nullptr, &calls);
  EXPECT_NE(zip, nullptr);
  for (const auto& [name, content] : entries) {
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? 0 : Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
  return scratch.content("a.zip");
}

class ExtractNoteDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.putFolder("W");
    files_.putFolder("W\\doc_edit");
    files_.putFolder("W\\doc_brief");
    for (const auto& [name, content] : notes_) files_.put("W\\doc_edit\\" + name, content);
    files_.put("W\\doc_brief\\p1.bin", {5});
  }
  int32_t restore(std::atomic<int32_t>* progress = nullptr) {
    return extractNoteDatabase(files_, progress, CString(u16("W\\in.quillora3")), CString(u16("W")));
  }
  Folder docEdit() const {
    Folder out;
    for (const std::string& name : files_.filesIn("W\\doc_edit")) out[name] = files_.content("W\\doc_edit\\" + name);
    return out;
  }

  const Folder notes_ = {{"n.document.bin", {1, 2, 3}}, {"n.1.page.bin", pattern(40000, 1)}, {"history.bin", {4}}};
  MemoryFileSystem files_;
};

TEST_F(ExtractNoteDatabaseTest, ABackupComesBackWholeInThePlaceOfLaterNotes) {
  ASSERT_EQ(zipFolder(files_, CString(u16("W\\doc_edit\\")), CString(u16("W\\in.quillora3")), nullptr), 1);
  // Notes changed after the backup, and a leftover of an earlier restore.
  files_.put("W\\doc_edit\\n.1.page.bin", {0});
  files_.put("W\\doc_edit\\later.page.bin", {9});
  files_.putFolder("W\\extract");
  files_.put("W\\extract\\old.page.bin", {8});
  std::atomic<int32_t> progress{-1};
  EXPECT_EQ(restore(&progress), kExtracted);
  EXPECT_EQ(progress.load(), 100);
  EXPECT_EQ(docEdit(), notes_);
  EXPECT_TRUE(files_.filesIn("W\\doc_brief").empty()) << "brief pages are made again";
  EXPECT_FALSE(files_.has("W\\extract"));
  EXPECT_FALSE(files_.has("W\\doc_held"));
}

TEST_F(ExtractNoteDatabaseTest, StoredEntriesComeBackAsDeflatedOnesDo) {
  const Folder stored = {{"s.document.bin", {}}, {"s.1.page.bin", pattern(40000, 5)}};
  files_.put("W\\in.quillora3", archiveOf(std::vector<std::pair<std::string, Content>>(stored.begin(), stored.end()),
                                           true));
  EXPECT_EQ(restore(), kExtracted);
  EXPECT_EQ(docEdit(), stored);
}

TEST_F(ExtractNoteDatabaseTest, ABadArchiveLeavesTheNotesAndWritesNothingOutsideItsFolder) {
  const Content page = pattern(300, 2);
  Content damaged = archiveOf({{"a.document.bin", page}, {"a.1.page.bin", page}}, true);
  damaged[30 + 14 + 100] ^= 0x01;  // a byte of the first entry's stored data
  Content damagedDeflated = archiveOf({{"a.document.bin", page}, {"a.1.page.bin", page}});
  damagedDeflated[30 + 14 + 8] ^= 0x01;  // a byte of the first entry's deflated data
  Content cut = archiveOf({{"a.document.bin", page}, {"a.1.page.bin", page}});
  cut.resize(cut.size() / 2);
  struct Case {
    const char* what;
    Content archive;  // empty: no archive
    int32_t code;
  };
  const Case cases[] = {
      {"no archive", {}, kArchiveUnreadable},
      {"not a zip archive", {'P', 'K', 1, 2, 'n', 'o'}, kArchiveUnreadable},
      {"cut in half", cut, kArchiveUnreadable},
      {"a damaged stored entry", damaged, kEntryDataBad},
      {"a damaged deflated entry", damagedDeflated, kEntryDataBad},
      {"an empty archive", archiveOf({}), kArchiveUnreadable},  // minizip opens none without entries
      {"one note record", archiveOf({{"a.document.bin", page}, {"history.bin", page}}), kNotNotes},
      {"a parent folder", archiveOf({{"a.document.bin", page}, {"..\\evil.page.bin", page}}), kUnsafeEntryName},
      {"a parent folder, slashed", archiveOf({{"a.document.bin", page}, {"../evil.page.bin", page}}), kUnsafeEntryName},
      {"an absolute path", archiveOf({{"\\evil.page.bin", page}, {"a.document.bin", page}}), kUnsafeEntryName},
      {"a drive", archiveOf({{"C:evil.page.bin", page}, {"a.document.bin", page}}), kUnsafeEntryName},
      {"a sub-folder", archiveOf({{"a.document.bin", page}, {"sub/a.page.bin", page}}), kUnsafeEntryName},
      {"the parent itself", archiveOf({{"a.document.bin", page}, {"..", page}}), kUnsafeEntryName},
      {"the parent with a blank", archiveOf({{"a.document.bin", page}, {".. ", page}}), kUnsafeEntryName},
      {"a name longer than a path", archiveOf({{"a.document.bin", page}, {std::string(300, 'a') + ".page.bin", page}}),
       kEntryInfoUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    SetUp();
    if (!c.archive.empty()) files_.put("W\\in.quillora3", c.archive);
    EXPECT_EQ(restore(), c.code);
    EXPECT_EQ(docEdit(), notes_);
    EXPECT_EQ(files_.filesIn("W\\doc_brief"), std::vector<std::string>{"p1.bin"});
    EXPECT_FALSE(files_.has("evil.page.bin"));
    EXPECT_FALSE(files_.has("W\\evil.page.bin"));
    EXPECT_FALSE(files_.has("W\\sub\\a.page.bin"));
    EXPECT_FALSE(files_.has("W\\doc_held"));
  }
}

TEST_F(ExtractNoteDatabaseTest, ADiskThatFailsAtAnyStepLeavesTheOldNotesOrTheNewOnes) {
  const Folder backup = {{"b.document.bin", {7}}, {"b.1.page.bin", pattern(20000, 3)}};
  std::vector<std::pair<std::string, Content>> entries(backup.begin(), backup.end());
  const Content archive = archiveOf(entries);
  // Every changing operation fails in turn, as a full disk or a held file would stop it.
  for (int failing = 1;; ++failing) {
    files_ = MemoryFileSystem();
    SetUp();
    files_.put("W\\in.quillora3", archive);
    int seen = 0;
    files_.failWith = [&](MemoryFileSystem::Op, const std::string&) -> os::OsError {
      return ++seen == failing ? os::kErrorAccessDenied : 0;
    };
    const int32_t code = restore();
    files_.failWith = nullptr;
    const Folder now = docEdit();
    if (seen < failing) {
      EXPECT_EQ(code, kExtracted);
      EXPECT_EQ(now, backup);
      break;
    }
    SCOPED_TRACE("failing operation " + std::to_string(failing) + ", code " + std::to_string(code));
    EXPECT_TRUE(now == notes_ || (code == kExtracted && now == backup));
    // A later restore on a sound disk finishes the work.
    EXPECT_EQ(restore(), kExtracted);
    EXPECT_EQ(docEdit(), backup);
    EXPECT_FALSE(files_.has("W\\doc_held"));
  }
}

TEST_F(ExtractNoteDatabaseTest, NotesSetAsideByARestoreThatStoppedAreTakenBack) {
  // A restore stopped after it had set doc_edit aside: those files are the only notes.
  files_.putFolder("W\\doc_held");
  for (const auto& [name, content] : notes_) {
    files_.put("W\\doc_held\\" + name, content);
    files_.erase("W\\doc_edit\\" + name);
  }
  files_.erase("W\\doc_edit");
  files_.put("W\\in.quillora3", archiveOf({{"a.document.bin", {1}}, {"a.1.page.bin", {2}}}));
  // The next restore takes them back first; when the new notes then cannot be put in
  // place, the old ones are what doc_edit holds.
  int movesToNotes = 0;
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    const bool toNotes = op == MemoryFileSystem::Op::move && path == "W\\doc_edit";
    return toNotes && ++movesToNotes == 2 ? os::kErrorAccessDenied : 0;
  };
  EXPECT_EQ(restore(), kNotesNotReplaced);
  files_.failWith = nullptr;
  EXPECT_EQ(docEdit(), notes_);
  EXPECT_FALSE(files_.has("W\\doc_held"));
}

TEST(ExtractNoteDatabaseOnDisk, AParentFolderInAnEntryNameReachesNoFileOutside) {
  os::testsupport::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "W\\doc_edit"), 1);
  const Content note{1};
  ASSERT_EQ(os::writeWholeFile(files, temp / "W\\doc_edit\\n.document.bin", note.data(), 1), 0u);
  for (const char* name : {"..\\evil.page.bin", "../evil.page.bin"}) {
    SCOPED_TRACE(name);
    const Content archive = archiveOf({{"a.document.bin", {2}}, {name, {3}}, {"b.page.bin", {4}}});
    ASSERT_EQ(os::writeWholeFile(files, temp / "in.zip", archive.data(), static_cast<uint32_t>(archive.size())), 0u);
    EXPECT_EQ(extractNoteDatabase(files, nullptr, CString(temp / "in.zip"), CString(temp / "W")), kUnsafeEntryName);
    os::PathKind kind = os::PathKind::file;
    EXPECT_EQ(files.kindOf(temp / "W\\evil.page.bin", kind), 0u);
    EXPECT_EQ(kind, os::PathKind::absent);
    Content kept;
    EXPECT_EQ(os::readWholeFile(files, temp / "W\\doc_edit\\n.document.bin", kept), 0u);
    EXPECT_EQ(kept, note);
  }
}

}  // namespace
}  // namespace zip
}  // namespace quillora
