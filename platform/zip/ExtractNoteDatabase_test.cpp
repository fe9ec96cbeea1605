// Restoring notes from an archive, in memory: a backup made by zipFolder comes back
// whole, and an archive that is damaged, is not notes, names files outside its folder or
// unpacks beyond the disk, or a disk that fails at any step or a folder that will not
// move, leaves the current notes as they were and nothing of the archive behind. On a
// small real disk natively: the free space bounds the restore.
#include "platform/zip/ExtractNoteDatabase.h"

#include <atomic>
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#endif

#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/zip/NoteSwitch.h"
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

uint32_t le32(const Content& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
void putLe32(Content& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The archive (no comment) with every entry's unpacked size said to be size: in the
// central directory, and in the local headers too unless centralOnly.
Content withDeclaredSize(Content archive, uint32_t size, bool centralOnly) {
  const size_t end = archive.size() - 22;
  const uint32_t entries = archive[end + 10] | archive[end + 11] << 8;
  size_t at = le32(archive, end + 16);
  for (uint32_t i = 0; i < entries; ++i) {
    EXPECT_EQ(le32(archive, at), 0x02014b50u);
    putLe32(archive, at + 24, size);
    if (!centralOnly) putLe32(archive, le32(archive, at + 42) + 22, size);
    at += 46 + (archive[at + 28] | archive[at + 29] << 8) + (archive[at + 30] | archive[at + 31] << 8) +
          (archive[at + 32] | archive[at + 33] << 8);
  }
  return archive;
}

// One entry of size zero bytes, deflated a block at a time, and a page record.
Content zeros(uint64_t size) {
  MemoryFileSystem scratch;
  Context context{&scratch};
  zlib_filefunc64_def calls = callsOn(context);
  os::Utf16String path = u16("z.zip");
  zipFile zip = zipOpen2_64(&path, APPEND_STATUS_CREATE, nullptr, &calls);
  zip_fileinfo info{};
  EXPECT_EQ(zipOpenNewFileInZip(zip, "z.document.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9), ZIP_OK);
  const Content block(1 << 20, 0);
  for (uint64_t left = size; left > 0; left -= std::min<uint64_t>(left, block.size())) {
    EXPECT_EQ(zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(std::min<uint64_t>(left, block.size()))),
              ZIP_OK);
  }
  EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  EXPECT_EQ(zipOpenNewFileInZip(zip, "z.1.page.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9), ZIP_OK);
  EXPECT_EQ(zipWriteInFileInZip(zip, block.data(), 10), ZIP_OK);
  EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
  return scratch.content("z.zip");
}

// Files in memory on a disk of room free bytes.
class SizedDisk : public MemoryFileSystem {
 public:
  uint64_t room = UINT64_MAX;
  os::OsError freeSpace(os::Utf16View, uint64_t& out) override {
    out = room;
    return 0;
  }
};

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

  // Anything left of the restore in the workspace beside the notes and the archive.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const char* place : {"W\\extract", "W\\doc_held", "W\\restore.journal", "W\\restore.journal.tmp"}) {
      if (files_.has(place)) out.push_back(place);
    }
    return out;
  }

  const Folder notes_ = {{"n.document.bin", {1, 2, 3}}, {"n.1.page.bin", pattern(40000, 1)}, {"history.bin", {4}}};
  SizedDisk files_;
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
      {"an empty archive", archiveOf({}), kNotNotes},  // minizip opens none without entries
      {"two entries of one name", archiveOf({{"a.document.bin", page}, {"A.Document.bin", page}, {"a.1.page.bin", page}}),
       kUnsafeEntryName},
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
    files_ = SizedDisk();
    SetUp();
    if (!c.archive.empty()) files_.put("W\\in.quillora3", c.archive);
    EXPECT_EQ(restore(), c.code);
    EXPECT_EQ(docEdit(), notes_);
    EXPECT_EQ(files_.filesIn("W\\doc_brief"), std::vector<std::string>{"p1.bin"});
    EXPECT_FALSE(files_.has("evil.page.bin"));
    EXPECT_FALSE(files_.has("W\\evil.page.bin"));
    EXPECT_FALSE(files_.has("W\\sub\\a.page.bin"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "what was unpacked goes";
  }
}

// Sizes are outside input too: an archive that would unpack beyond the free space, beyond
// what deflate can make of its bytes or far beyond its own size is refused before any
// file is made; an entry longer than it says is cut at its word. Nothing stays behind.
TEST_F(ExtractNoteDatabaseTest, AnArchiveUnpacksOnlyWithinTheDiskAndItsOwnBytes) {
  const Content pages = archiveOf({{"a.document.bin", pattern(300000, 4)}, {"a.1.page.bin", pattern(200000, 5)}});
  const uint64_t reserve = 16 << 20;
  struct Case {
    const char* what;
    Content archive;
    uint64_t room;
    int32_t code;
    int maxWrites;  // into the extract folder
  };
  const Case kCases[] = {
      {"notes that fit", pages, reserve + 500000, kExtracted, 1000},
      {"notes beyond the free space", pages, reserve + 499999, kNoRoom, 0},
      {"a disk nearly full", pages, reserve - 1, kNoRoom, 0},
      {"a size no deflate makes of its bytes", withDeclaredSize(pages, 0x7FFF0000, true), UINT64_MAX, kNoRoom, 0},
      {"a thousand times its size", zeros(80 << 20), UINT64_MAX, kNoRoom, 0},
      {"longer than it says", withDeclaredSize(zeros(1 << 20), 1000, false), UINT64_MAX, kEntryDataBad, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = SizedDisk();
    SetUp();
    files_.room = c.room;
    files_.put("W\\in.quillora3", c.archive);
    int writes = 0;
    files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
      if ((op == MemoryFileSystem::Op::write || op == MemoryFileSystem::Op::create) &&
          path.rfind("W\\extract\\", 0) == 0) {
        ++writes;
      }
      return 0;
    };
    EXPECT_EQ(restore(), c.code);
    files_.failWith = nullptr;
    EXPECT_LE(writes, c.maxWrites);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    if (c.code != kExtracted) EXPECT_EQ(docEdit(), notes_);
  }
}

// A restore offered by another program keeps the old notes in a checked backup first;
// without it nothing is replaced.
TEST_F(ExtractNoteDatabaseTest, TheOldNotesCanBeKeptInABackupBeforeTheyAreReplaced) {
  const Folder backup = {{"b.document.bin", {7}}, {"b.1.page.bin", pattern(20000, 3)}};
  const Content archive = archiveOf(std::vector<std::pair<std::string, Content>>(backup.begin(), backup.end()));
  RestoreOptions options;
  options.keepOldAs = CString(u16("D\\B\\kept.quillora3"));
  files_.put("W\\in.quillora3", archive);
  // No folder D\B: no backup, no restore.
  EXPECT_EQ(extractNoteDatabase(files_, nullptr, CString(u16("W\\in.quillora3")), CString(u16("W")), options),
            kOldNotesNotKept);
  EXPECT_EQ(docEdit(), notes_);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  files_.putFolder("D\\B");
  EXPECT_EQ(extractNoteDatabase(files_, nullptr, CString(u16("W\\in.quillora3")), CString(u16("W")), options),
            kExtracted);
  EXPECT_EQ(docEdit(), backup);
  // The kept archive restores the old notes.
  files_.put("W\\in.quillora3", files_.content("D\\B\\kept.quillora3"));
  EXPECT_EQ(restore(), kExtracted);
  EXPECT_EQ(docEdit(), notes_);
}

TEST_F(ExtractNoteDatabaseTest, ADiskThatFailsAtAnyStepLeavesTheOldNotesOrTheNewOnes) {
  const Folder backup = {{"b.document.bin", {7}}, {"b.1.page.bin", pattern(20000, 3)}};
  std::vector<std::pair<std::string, Content>> entries(backup.begin(), backup.end());
  const Content archive = archiveOf(entries);
  // Every changing operation fails in turn, as a full disk or a held file would stop it.
  for (int failing = 1;; ++failing) {
    files_ = SizedDisk();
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

// A program that holds a file (an indexer, a virus scanner) keeps its folder from moving
// for as long as it likes. The old notes are back in doc_edit at once, moved or copied,
// and the user is told so; only when they can be neither, the journal keeps the switch
// for the next open, which takes them back once the folder moves again.
TEST_F(ExtractNoteDatabaseTest, AFolderThatWillNotMoveLeavesTheOldNotesInPlace) {
  using Op = MemoryFileSystem::Op;
  struct Case {
    const char* what;
    bool (*refused)(Op, const std::string&);
    int32_t code;
    bool storeMadeNotesMeanwhile;  // an open while the files were held made a new doc_edit
  };
  const Case kCases[] = {
      {"the old notes cannot be set aside", [](Op op, const std::string& to) { return op == Op::move && to == "W\\doc_held"; },
       kNotesNotReplaced, false},
      {"no folder moves into doc_edit", [](Op op, const std::string& to) { return op == Op::move && to == "W\\doc_edit"; },
       kNotesNotReplaced, false},
      {"no folder moves into doc_edit, nothing is made in it",
       [](Op op, const std::string& to) {
         return (op == Op::move && to == "W\\doc_edit") || (op == Op::makeFolder && to == "W\\doc_edit");
       },
       kNotesSetAside, false},
      {"as before, and an open made notes meanwhile",
       [](Op op, const std::string& to) {
         return (op == Op::move && to == "W\\doc_edit") || (op == Op::makeFolder && to == "W\\doc_edit");
       },
       kNotesSetAside, true},
  };
  const Content archive = archiveOf({{"b.document.bin", {7}}, {"b.1.page.bin", pattern(20000, 3)}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = SizedDisk();
    SetUp();
    files_.put("W\\in.quillora3", archive);
    files_.failWith = [&c](Op op, const std::string& path) -> os::OsError {
      return c.refused(op, path) ? os::kErrorAccessDenied : 0;
    };
    EXPECT_EQ(restore(), c.code);
    EXPECT_EQ(finishNoteSwitch(files_, u16("W")),
              c.code == kNotesSetAside ? SwitchResult::kPending : SwitchResult::kNothing);
    files_.failWith = nullptr;
    if (c.storeMadeNotesMeanwhile) {
      files_.putFolder("W\\doc_edit");
      files_.put("W\\doc_edit\\fresh.document.bin", {1});
    }
    // The next open, once the files are let go.
    finishNoteSwitch(files_, u16("W"));
    EXPECT_EQ(docEdit(), notes_);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    if (c.storeMadeNotesMeanwhile) {
      EXPECT_EQ(files_.content("W\\doc_edit.1\\fresh.document.bin"), Content{1}) << "kept aside, not deleted";
    }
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

#ifdef _WIN32
// On real files: another program holds the folder the notes are unpacked into (open
// without leave to delete, as a scanner might), so the system refuses to move it. The
// old notes are back in place at once and the restore says so; once the folder is let
// go, the next open clears what is left.
TEST(ExtractNoteDatabaseOnDisk, AFolderAnotherProgramHoldsDoesNotMoveAndTheOldNotesStay) {
  os::testsupport::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "W\\doc_edit"), 1);
  ASSERT_EQ(os::createDirectories(files, temp / "W\\extract"), 1);
  const Content note = pattern(3000, 6);
  for (const char* name : {"n.document.bin", "n.1.page.bin"}) {
    ASSERT_EQ(os::writeWholeFile(files, temp / (std::string("W\\doc_edit\\") + name), note.data(),
                                 static_cast<uint32_t>(note.size())),
              0u);
  }
  const Content archive = archiveOf({{"a.document.bin", {1}}, {"a.1.page.bin", {2}}});
  ASSERT_EQ(os::writeWholeFile(files, temp / "in.zip", archive.data(), static_cast<uint32_t>(archive.size())), 0u);
  const std::wstring extract(temp / "W\\extract");
  HANDLE held = CreateFileW(extract.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(extractNoteDatabase(files, nullptr, CString(temp / "in.zip"), CString(temp / "W")), kNotesNotReplaced);
  CloseHandle(held);
  const auto notesAsTheyWere = [&] {
    for (const char* name : {"n.document.bin", "n.1.page.bin"}) {
      Content kept;
      EXPECT_EQ(os::readWholeFile(files, temp / (std::string("W\\doc_edit\\") + name), kept), 0u);
      EXPECT_EQ(kept, note);
    }
    os::PathKind kind = os::PathKind::absent;
    EXPECT_EQ(files.kindOf(temp / "W\\doc_edit\\a.1.page.bin", kind), 0u);
    EXPECT_EQ(kind, os::PathKind::absent);
  };
  notesAsTheyWere();
  finishNoteSwitch(files, temp / "W");
  notesAsTheyWere();
  for (const char* left : {"W\\extract", "W\\doc_held", "W\\restore.journal"}) {
    os::PathKind kind = os::PathKind::file;
    EXPECT_EQ(files.kindOf(temp / left, kind), 0u);
    EXPECT_EQ(kind, os::PathKind::absent) << left;
  }
}
#endif

#ifndef _WIN32
// The file layer of this machine with its free space hidden, as a disk that cannot tell.
class WithoutFreeSpace : public os::FileSystem {
 public:
  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    return files_.open(path, mode, out);
  }
  os::OsError replace(os::Utf16View from, os::Utf16View to) override { return files_.replace(from, to); }
  os::OsError rename(os::Utf16View from, os::Utf16View to) override { return files_.rename(from, to); }
  os::OsError flushFolder(os::Utf16View folder) override { return files_.flushFolder(folder); }
  os::OsError move(os::Utf16View from, os::Utf16View to) override { return files_.move(from, to); }
  os::OsError remove(os::Utf16View path) override { return files_.remove(path); }
  os::OsError makeFolder(os::Utf16View path) override { return files_.makeFolder(path); }
  os::OsError removeFolder(os::Utf16View path) override { return files_.removeFolder(path); }
  os::OsError kindOf(os::Utf16View path, os::PathKind& kind) override { return files_.kindOf(path, kind); }
  os::OsError list(os::Utf16View folder, std::vector<os::FolderEntry>& out) override {
    return files_.list(folder, out);
  }
  os::OsError freeSpace(os::Utf16View, uint64_t&) override { return os::kErrorGeneral; }

 private:
  os::FileSystem& files_ = os::nativeFileSystem();
};

// A real disk of 24 MB (a tmpfs, where this process may mount one) and an archive of
// 30 MB: refused before a byte is written; and where the disk cannot tell its free space,
// the restore runs it full, fails, and gives back every byte it took.
TEST(ExtractNoteDatabaseOnDisk, TheFreeSpaceOfARealDiskBoundsTheRestore) {
  os::testsupport::TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  ASSERT_EQ(os::createDirectories(files, temp / "disk"), 1);
  std::string mountPoint = os::utf16ToUtf8(temp / "disk");
  std::replace(mountPoint.begin(), mountPoint.end(), '\\', '/');
  if (::mount("quillora-test", mountPoint.c_str(), "tmpfs", 0, "size=24m") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  ASSERT_EQ(os::createDirectories(files, temp / "disk\\W\\doc_edit"), 1);
  const Content note = pattern(5000, 9);
  for (const char* name : {"n.document.bin", "n.1.page.bin"}) {
    ASSERT_EQ(os::writeWholeFile(files, temp / (std::string("disk\\W\\doc_edit\\") + name), note.data(),
                                 static_cast<uint32_t>(note.size())),
              0u);
  }
  Content noise(30 << 20);
  uint32_t seed = 5;
  for (uint8_t& b : noise) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
  const Content archive = archiveOf({{"a.document.bin", noise}, {"a.1.page.bin", {1}}}, true);
  noise.clear();
  ASSERT_EQ(os::writeWholeFile(files, temp / "in.zip", archive.data(), static_cast<uint32_t>(archive.size())), 0u);
  uint64_t before = 0, after = 0;
  ASSERT_EQ(files.freeSpace(temp / "disk\\W", before), 0u);
  ASSERT_LT(before, archive.size());

  WithoutFreeSpace blind;
  struct Case {
    const char* what;
    os::FileSystem& files;
    int32_t code;
  };
  const Case kCases[] = {{"the disk tells its free space", files, kNoRoom},
                         {"the disk fills", blind, kFileNotCreated}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(extractNoteDatabase(c.files, nullptr, CString(temp / "in.zip"), CString(temp / "disk\\W")), c.code);
    ASSERT_EQ(files.freeSpace(temp / "disk\\W", after), 0u);
    EXPECT_EQ(after, before);
    for (const char* name : {"n.document.bin", "n.1.page.bin"}) {
      Content kept;
      EXPECT_EQ(os::readWholeFile(files, temp / (std::string("disk\\W\\doc_edit\\") + name), kept), 0u);
      EXPECT_EQ(kept, note);
    }
    os::PathKind kind = os::PathKind::folder;
    EXPECT_EQ(files.kindOf(temp / "disk\\W\\extract", kind), 0u);
    EXPECT_EQ(kind, os::PathKind::absent);
  }
}
#endif

}  // namespace
}  // namespace zip
}  // namespace quillora
