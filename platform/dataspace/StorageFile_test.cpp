// The disk store: the files of a workspace and when they come and go, what a new store
// finds in them, and what it does with a workspace that is damaged or a disk that
// fails. Most cases run on an in-memory file system (failures injected, a fixed clock);
// a few on real files in a scratch folder (Windows paths under Wine).
#include "platform/dataspace/StorageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "os/CreateDirectories.h"
#include "os/AnsiText.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/ByteOrder.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/CommitLog.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace dataspace {
namespace {

using bitmap::testsupport::TraceRecorder;
using os::testsupport::MemoryFileSystem;
using os::testsupport::TempFolder;
using os::testsupport::u16;
using namespace testsupport;
using Names = std::vector<std::string>;

const char kEdit[] = "W\\doc_edit";
const char kBrief[] = "W\\doc_brief";
const char kArchive[] = "D\\Quillora3\\LoadingError20240102.030405.qxa";

// Trace lines that contain text.
Lines tracesWith(const Lines& lines, const std::string& text) {
  Lines out;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) out.push_back(line);
  }
  return out;
}

class StorageFileTest : public ::testing::Test {
 protected:
  StorageFileTest() : workspace_(files_) {
    files_.putFolder("W");
    files_.putFolder("D");
  }

  Ptr<StorageFile> open() { return workspace_.open(); }
  Lines send(StorageFile& store, const ByteVector& record) { return workspace_.send(store, record); }
  Lines commit(StorageFile& store, const std::vector<int64_t>& newObjects, int64_t pageId,
               const std::vector<int64_t>& pageObjects, int64_t versionId, const std::vector<int64_t>& pages,
               float position = 0) {
    return workspace_.commit(store, newObjects, pageId, pageObjects, versionId, pages, position);
  }
  // The folder as a new store finds it: a copy with the commit log of an open store
  // replayed, whose files reach their places only with a checkpoint.
  MemoryFileSystem replayed() const {
    MemoryFileSystem copy = files_.clone();
    WorkspaceFiles folder(copy);
    folder.open(CString(os::testsupport::u16("W")));
    folder.replayLog();
    return copy;
  }
  // The record files and history.bin as a new store finds them.
  Names editFiles() const { return replayed().filesIn(kEdit); }
  Names briefFiles() const { return files_.filesIn(kBrief); }

  // A workspace of three versions: 1 [2], 5 [4: 3], 8 [7: 3 6] at index 2. The last id
  // is 8; the open page is 7.
  void makeThreeVersions() {
    Ptr<StorageFile> store = open();
    commit(*store, {3}, 4, {3}, 5, {4});
    commit(*store, {6}, 7, {3, 6}, 8, {7});
  }

  MemoryFileSystem files_;
  DiskWorkspace workspace_;
  document::ZlibPngCodec codec_;
  document::ScopedPngCodec useCodec_{&codec_};
};

TEST_F(StorageFileTest, AFreshWorkspaceGetsItsFirstVersionAndNoHistoryFileUntilTheFirstSave) {
  TraceRecorder trace;
  Ptr<StorageFile> store = open();
  EXPECT_EQ(workspace_.lastId(), Lines{"LastId 2"});
  EXPECT_EQ(editFiles(), (Names{"1.document.bin", "2.page.bin"}));
  EXPECT_EQ(briefFiles(), Names{});
  EXPECT_FALSE(files_.has("D\\Quillora3"));
  EXPECT_EQ(tracesWith(trace.take(), "E "), Lines{});
  // Closed before any history was saved: the same first version again, no archive.
  store = open();
  EXPECT_EQ(workspace_.lastId(), Lines{"LastId 2"});
  EXPECT_EQ(editFiles(), (Names{"1.document.bin", "2.page.bin"}));
  EXPECT_FALSE(files_.has("D\\Quillora3"));
  EXPECT_EQ(tracesWith(trace.take(), "E "), Lines{});

  // Opening a page saves the history: 36 + 8 n bytes, the History record first.
  EXPECT_EQ(send(*store, commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
  const std::vector<ByteVector> history = workspace_.sendForBytes(*store, command(0xF0B));
  ASSERT_EQ(history.size(), 1u);
  const ByteVector file = files_.content("W\\doc_edit\\history.bin");
  ASSERT_EQ(file.size(), 36u + 8u);
  EXPECT_EQ(ByteVector(file.begin(), file.begin() + 14), history[0]);
  EXPECT_EQ(ByteVector(file.begin() + 14, file.end()),
            (ByteVector{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
      << "zero word, page index 0, last id 2, four floats 0";
}

TEST_F(StorageFileTest, AHistoryFileIsThirtySixBytesAndEightAVersionWithThePageIndexAndLastId) {
  Ptr<StorageFile> store = open();
  commit(*store, {3}, 4, {3}, 5, {4});
  const Lines replies = commit(*store, {}, 6, {}, 7, {4, 6}, 1);
  EXPECT_EQ(replies, Lines{"History 2 of [1 5 7]"});
  const ByteVector file = replayed().content("W\\doc_edit\\history.bin");
  ASSERT_EQ(file.size(), 36u + 8u * 3);
  EXPECT_EQ(getUInt16BE(file.data(), 0), 0x0020);
  EXPECT_EQ(getUInt16BE(file.data(), 2), 2);
  EXPECT_EQ(getUInt16BE(file.data(), 4), 3);
  EXPECT_EQ(getInt64BE(file.data(), 6 + 16), 7);
  EXPECT_EQ(getUInt16BE(file.data(), 30), 0);
  EXPECT_EQ(getInt32BE(file.data(), 32), 1) << "page index";
  EXPECT_EQ(getInt64BE(file.data(), 36), 7) << "last id";
}

TEST_F(StorageFileTest, ANewStoreOnTheFolderHoldsWhatWasCommittedByteForByte) {
  Ptr<StorageFile> store = open();
  commit(*store, {3}, 4, {3}, 5, {4});
  commit(*store, {6}, 7, {3, 6}, 8, {7});
  commit(*store, {}, 9, {}, 10, {7, 9}, 1);
  const Lines before = workspace_.describeAll(*store);
  store->RemoveNotify(&workspace_.replies());
  store = nullptr;

  TraceRecorder trace;
  store = open();
  EXPECT_EQ(workspace_.lastId(), Lines{"LastId 10"});
  EXPECT_EQ(tracesWith(trace.take(), "E "), Lines{});
  EXPECT_EQ(workspace_.describeAll(*store), before);
  EXPECT_EQ(before[1], "History 3 of [1 5 8 10]");
  EXPECT_EQ(before[2], "Document 10 [7 9] at 1 to 400");
}

TEST_F(StorageFileTest, APageSharedByThreeVersionsStaysUntilKeepingTheCurrentVersionDropsThem) {
  {
    Ptr<StorageFile> store = open();
    commit(*store, {}, 7, {}, 8, {7});
    commit(*store, {}, 9, {}, 10, {7, 9}, 1);
    commit(*store, {}, 11, {}, 12, {7, 9, 11}, 2);
    // A brief page of page 7 while page 11 is open: rendered and kept.
    EXPECT_EQ(send(*store, askBriefPage(7, 200)), Lines{"BriefPage 7"});
  }
  Ptr<StorageFile> store = open();
  EXPECT_TRUE(files_.has("W\\doc_brief\\7.briefpage.bin"));
  // Versions 8, 10 and 12 hold page 7; a version without it, then keep only that one.
  commit(*store, {}, 13, {}, 14, {13});
  EXPECT_TRUE(files_.has("W\\doc_edit\\7.page.bin"));
  send(*store, command(0xF0B));
  EXPECT_EQ(editFiles(), (Names{"13.page.bin", "14.document.bin", "history.bin"}));
  EXPECT_EQ(briefFiles(), Names{});
}

TEST_F(StorageFileTest, AnObjectSharedByTwoPagesKeepsItsFileUntilBothAreReleased) {
  Ptr<StorageFile> store = open();
  commit(*store, {3}, 4, {3}, 5, {4});
  commit(*store, {6}, 7, {3, 6}, 8, {4, 7}, 1);
  // Page 4 goes (only page 7 holds object 3 now).
  commit(*store, {}, 9, {}, 10, {7, 9}, 1);
  send(*store, command(0xF0B));
  EXPECT_EQ(editFiles(),
            (Names{"10.document.bin", "3.object.bin", "6.object.bin", "7.page.bin", "9.page.bin", "history.bin"}));
  // Page 7 goes too: both objects with it.
  commit(*store, {}, 11, {}, 12, {11});
  send(*store, command(0xF0B));
  EXPECT_EQ(editFiles(), (Names{"11.page.bin", "12.document.bin", "history.bin"}));
}

TEST_F(StorageFileTest, APictureOfTwoObjectsOfOnePageKeepsItsFileUntilBothAreReleasedAfterALoad) {
  {
    Ptr<StorageFile> store = open();
    send(*store, resourceRecord(0x301, 3, {1, 2, 3}));
    send(*store, objectRecord(0x101, 4, {3}, ByteVector(36, 0)));
    send(*store, objectRecord(0x101, 5, {3}, ByteVector(36, 1)));
    send(*store, pageRecord(6, {4, 5}));
    send(*store, documentRecord(7, {6}));
  }
  // Loaded: both objects hold the picture. One of them goes.
  Ptr<StorageFile> store = open();
  commit(*store, {}, 8, {5}, 9, {8});
  send(*store, command(0xF0B));
  EXPECT_EQ(editFiles(), (Names{"3.resource.bin", "5.object.bin", "8.page.bin", "9.document.bin", "history.bin"}));
  commit(*store, {}, 10, {}, 11, {10});
  send(*store, command(0xF0B));
  EXPECT_EQ(editFiles(), (Names{"10.page.bin", "11.document.bin", "history.bin"}));
}

TEST_F(StorageFileTest, BriefPagesAreKeptOnlyForPagesNotOpenAndReusedWhileTheirSizeMatches) {
  Ptr<StorageFile> store = open();
  commit(*store, {3}, 4, {3}, 5, {4});
  commit(*store, {}, 6, {}, 7, {4, 6}, 1);  // page 6 is open
  const auto brief = [&](int64_t page, int32_t size) {
    const std::vector<ByteVector> replies = workspace_.sendForBytes(*store, askBriefPage(page, size));
    return replies.size() == 1 ? replies[0] : ByteVector();
  };
  const auto sizeOf = [](const ByteVector& record) { return static_cast<int16_t>(getUInt16BE(record.data(), 16)); };

  ASSERT_EQ(sizeOf(brief(6, 300)), 300);
  EXPECT_EQ(briefFiles(), Names{}) << "the open page's brief page is not kept";

  const ByteVector first = brief(4, 150);
  EXPECT_EQ(sizeOf(first), 200);
  EXPECT_EQ(files_.content("W\\doc_brief\\4.briefpage.bin"), first);
  store->waitForWrites();  // the commits' own files are written on a thread of their own
  const int64_t points = files_.points();
  EXPECT_EQ(brief(4, 200), first) << "reused while the size matches";
  EXPECT_EQ(files_.points(), points) << "nothing written";

  EXPECT_EQ(sizeOf(brief(4, 5000)), 1024);
  EXPECT_EQ(sizeOf(ByteVector(files_.content("W\\doc_brief\\4.briefpage.bin"))), 1024);

  // A damaged file is refused with a trace and made again.
  struct Case {
    const char* what;
    ByteVector bytes;
  };
  ByteVector otherPage = first;
  otherPage[7] = 9;
  const Case kCases[] = {
      {"17 bytes", ByteVector(first.begin(), first.begin() + 17)},
      {"37 bytes", ByteVector(first.begin(), first.begin() + 37)},
      {"another page's", otherPage},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_.put("W\\doc_brief\\4.briefpage.bin", c.bytes);
    TraceRecorder trace;
    EXPECT_EQ(brief(4, 200), first);
    EXPECT_EQ(tracesWith(trace.take(), "Broken brief-page file(4)").size(), 1u);
    EXPECT_EQ(files_.content("W\\doc_brief\\4.briefpage.bin"), first);
  }
}

TEST_F(StorageFileTest, AHistoryThatDoesNotLoadIsArchivedReadBackAndOnlyThenCleared) {
  struct Case {
    const char* what;
    void (*damage)(MemoryFileSystem&);
  };
  const auto patch = [](MemoryFileSystem& f, size_t at, std::vector<uint8_t> bytes) {
    ByteVector file = f.content("W\\doc_edit\\history.bin");
    for (size_t i = 0; i < bytes.size(); ++i) file[at + i] = bytes[i];
    f.put("W\\doc_edit\\history.bin", file);
  };
  static const auto kPatch = patch;
  const Case kCases[] = {
      {"5 bytes",
       [](MemoryFileSystem& f) {
         ByteVector file = f.content("W\\doc_edit\\history.bin");
         f.put("W\\doc_edit\\history.bin", ByteVector(file.begin(), file.begin() + 5));
       }},
      {"another head", [](MemoryFileSystem& f) { kPatch(f, 1, {0x21}); }},
      {"a count below 0", [](MemoryFileSystem& f) { kPatch(f, 4, {0xFF, 0xFE}); }},
      {"more versions than ids", [](MemoryFileSystem& f) { kPatch(f, 4, {0x00, 0x07}); }},
      {"a word after the ids that is not 0", [](MemoryFileSystem& f) { kPatch(f, 30, {0x00, 0x01}); }},
      {"cut within the last id",
       [](MemoryFileSystem& f) {
         ByteVector file = f.content("W\\doc_edit\\history.bin");
         f.put("W\\doc_edit\\history.bin", ByteVector(file.begin(), file.begin() + 40));
       }},
      {"no version loads",
       [](MemoryFileSystem& f) {
         for (const char* name : {"1.document.bin", "5.document.bin", "8.document.bin"}) {
           f.erase(std::string("W\\doc_edit\\") + name);
         }
       }},
      {"missing while record files remain", [](MemoryFileSystem& f) { f.erase("W\\doc_edit\\history.bin"); }},
      // A folder in its place cannot be read as a file.
      {"unreadable",
       [](MemoryFileSystem& f) {
         f.erase("W\\doc_edit\\history.bin");
         f.putFolder("W\\doc_edit\\history.bin");
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    {
      Ptr<StorageFile> store = open();
      send(*store, askBriefPage(4, 200));
    }
    c.damage(files_);
    MemoryFileSystem before = files_.clone();

    TraceRecorder trace;
    Ptr<StorageFile> store = open();
    EXPECT_EQ(tracesWith(trace.take(), "the workspace is kept in D\\Quillora3\\LoadingError20240102.030405.qxa")
                  .size(),
              1u);
    // Every old file is in the archive, byte for byte.
    ASSERT_TRUE(files_.has(kArchive));
    before.putFolder("D\\Quillora3");
    before.put(kArchive, files_.content(kArchive));
    EXPECT_TRUE(zip::zipHoldsFolder(before, CString(u16(kArchive)), CString(u16("W\\doc_edit\\"))));
    // A fresh note in place of the old one, its ids from 1.
    EXPECT_EQ(workspace_.lastId(), Lines{"LastId 2"});
    EXPECT_EQ(editFiles(), (Names{"1.document.bin", "2.page.bin"}));
    EXPECT_EQ(briefFiles(), Names{});
    EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", "History 0 of [1]", "Document 1 [2] at 0 to 400"}));
  }
}

TEST_F(StorageFileTest, AWorkspaceThatCannotBeArchivedOrClearedIsMovedAsideAndNeverWrittenOver) {
  struct Case {
    const char* what;
    MemoryFileSystem::Op failing;
    std::string path;  // the operation fails on paths that contain this
    Names archives;
    Names keptAside;   // files in W\doc_edit.LoadingError20240102.030405
    const char* lastId;
  };
  const Names all{"1.document.bin", "2.page.bin", "3.object.bin", "4.page.bin", "5.document.bin", "6.object.bin",
                  "7.page.bin",     "8.document.bin", "history.bin"};
  const Case kCases[] = {
      {"the archive cannot be made", MemoryFileSystem::Op::create, ".qxa", {}, all, "LastId 2"},
      {"an old file cannot be deleted", MemoryFileSystem::Op::remove, "5.document.bin",
       {"LoadingError20240102.030405.qxa"}, {"5.document.bin"}, "LastId 2"},
      // Nothing can be cleared away: the new ids follow the old files'.
      {"nothing can be moved either", MemoryFileSystem::Op::create, "", {}, {}, "LastId 10"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    files_.put("W\\doc_edit\\history.bin", {0, 0x20, 0});
    MemoryFileSystem before = files_.clone();
    const bool blockMove = c.path.empty();
    files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
      if (blockMove && op == MemoryFileSystem::Op::move) return os::kErrorAccessDenied;
      if (op == c.failing && path.find(c.path) != std::string::npos && (!blockMove || path.find(".qxa") != std::string::npos)) {
        return os::kErrorAccessDenied;
      }
      return 0;
    };
    Ptr<StorageFile> store = open();
    files_.failWith = nullptr;
    EXPECT_EQ(workspace_.lastId(), Lines{c.lastId});
    EXPECT_EQ(files_.filesIn("D\\Quillora3"), c.archives);
    EXPECT_EQ(files_.filesIn("W\\doc_edit.LoadingError20240102.030405"), c.keptAside);
    for (const std::string& name : c.keptAside) {
      EXPECT_EQ(files_.content("W\\doc_edit.LoadingError20240102.030405\\" + name),
                before.content("W\\doc_edit\\" + name));
    }
    if (!c.keptAside.empty()) {
      EXPECT_EQ(editFiles(), (Names{"1.document.bin", "2.page.bin"}));
    }
    // Nothing could be cleared away: every old file is still as it was.
    if (c.keptAside.empty() && c.archives.empty()) {
      for (const std::string& name : all) {
        EXPECT_EQ(files_.content("W\\doc_edit\\" + name), before.content("W\\doc_edit\\" + name)) << name;
      }
      EXPECT_EQ(send(*store, command(0xF1F)),
                (Lines{"Meta 400x300", "History 0 of [9]", "Document 9 [10] at 0 to 400"}));
    }
  }
}

TEST_F(StorageFileTest, TwoLoadingFailuresWithinOneSecondKeepTwoArchives) {
  for (int round = 0; round < 2; ++round) {
    {
      Ptr<StorageFile> store = open();
      commit(*store, {3 + 10 * round}, 4 + 10 * round, {3 + 10 * round}, 5 + 10 * round, {4 + 10 * round});
    }
    files_.put("W\\doc_edit\\history.bin", {0, 0x20});
    Ptr<StorageFile> store = open();
  }
  EXPECT_EQ(files_.filesIn("D\\Quillora3"),
            (Names{"LoadingError20240102.030405-2.qxa", "LoadingError20240102.030405.qxa"}));
  // Each holds its own round: the first object 3, the second object 13.
  for (const auto& [archive, object] : {std::pair<std::string, std::string>{"LoadingError20240102.030405.qxa", "3"},
                                        {"LoadingError20240102.030405-2.qxa", "13"}}) {
    MemoryFileSystem check;
    check.putFolder("X");
    check.put("X\\" + object + ".object.bin", penRecord(std::stoi(object), static_cast<uint8_t>(std::stoi(object))));
    check.put("Y\\a.qxa", files_.content("D\\Quillora3\\" + archive));
    EXPECT_TRUE(zip::zipHoldsFolder(check, CString(u16("Y\\a.qxa")), CString(u16("X\\")))) << archive;
  }
}

TEST_F(StorageFileTest, AVersionThatDoesNotLoadIsLeftOutAndTheRestOfTheHistoryStays) {
  struct Case {
    const char* what;
    void (*damage)(MemoryFileSystem&);
    const char* history;
    const char* current;
  };
  const Case kCases[] = {
      {"its document file missing", [](MemoryFileSystem& f) { f.erase("W\\doc_edit\\5.document.bin"); },
       "History 1 of [1 8]", "Document 8 [7] at 0 to 400"},
      {"its document file cut short",
       [](MemoryFileSystem& f) {
         ByteVector d = f.content("W\\doc_edit\\5.document.bin");
         d.pop_back();
         f.put("W\\doc_edit\\5.document.bin", d);
       },
       "History 1 of [1 8]", "Document 8 [7] at 0 to 400"},
      {"its document file holding another version",
       [](MemoryFileSystem& f) { f.put("W\\doc_edit\\5.document.bin", f.content("W\\doc_edit\\8.document.bin")); },
       "History 1 of [1 8]", "Document 8 [7] at 0 to 400"},
      // The current version goes: the one before it is current.
      {"its page file missing", [](MemoryFileSystem& f) { f.erase("W\\doc_edit\\7.page.bin"); },
       "History 1 of [1 5]", "Document 5 [4] at 0 to 400"},
      {"its page file damaged", [](MemoryFileSystem& f) { f.put("W\\doc_edit\\7.page.bin", {0, 0xC0, 0, 0}); },
       "History 1 of [1 5]", "Document 5 [4] at 0 to 400"},
      {"listed twice",
       [](MemoryFileSystem& f) {
         ByteVector h = f.content("W\\doc_edit\\history.bin");
         putInt64BE(h.data(), 6 + 8, 1);
         f.put("W\\doc_edit\\history.bin", h);
       },
       "History 1 of [1 8]", "Document 8 [7] at 0 to 400"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    c.damage(files_);
    TraceRecorder trace;
    Ptr<StorageFile> store = open();
    EXPECT_EQ(tracesWith(trace.take(), "is left out of the history").size(), 1u);
    EXPECT_FALSE(files_.has("D\\Quillora3"));
    EXPECT_EQ(workspace_.lastId(), Lines{"LastId 8"});
    EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", c.history, c.current}));
    // The next save lists the versions that loaded; the files of the one left out stay.
    send(*store, commandWithInt(0xF22, 0));
    Ptr<StorageFile> again = open();
    EXPECT_EQ(send(*again, command(0xF1F))[1], c.history);
  }
}

TEST_F(StorageFileTest, AHistoryIndexOrPageIndexOutsideTheListIsTracedAndTheNearestTaken) {
  makeThreeVersions();
  ByteVector h = files_.content("W\\doc_edit\\history.bin");
  h[2] = 0;
  h[3] = 7;                       // version 7 of 3
  putUInt32BE(h.data(), 32, 5);   // page 5 of 1
  files_.put("W\\doc_edit\\history.bin", h);
  TraceRecorder trace;
  Ptr<StorageFile> store = open();
  EXPECT_EQ(tracesWith(trace.take(), "the nearest is taken"),
            (Lines{"E QX: StorageFile: history.bin names version 7 of 3; the nearest is taken",
                   "E QX: StorageFile: history.bin names page 5 of 1; the nearest is taken"}));
  EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", "History 2 of [1 5 8]", "Document 8 [7] at 0 to 400"}));
}

TEST_F(StorageFileTest, AnObjectWhoseFileIsMissingOrDamagedStaysOnItsPageAsAPlaceholder) {
  struct Case {
    const char* what;
    void (*damage)(MemoryFileSystem&);
    const char* trace;
  };
  const Case kCases[] = {
      {"missing", [](MemoryFileSystem& f) { f.erase("W\\doc_edit\\3.object.bin"); },
       "E QX: Broken object file(3): it cannot be read"},
      {"shorter than an object", [](MemoryFileSystem& f) { f.put("W\\doc_edit\\3.object.bin", {0x20, 0x10, 0}); },
       "E QX: Broken object file(3) -unknown obj - broken"},
      {"holding another object",
       [](MemoryFileSystem& f) { f.put("W\\doc_edit\\3.object.bin", f.content("W\\doc_edit\\6.object.bin")); },
       "E QX: Broken object file(3): it holds object 6"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    c.damage(files_);
    const ByteVector damaged = files_.content("W\\doc_edit\\3.object.bin");
    TraceRecorder trace;
    Ptr<StorageFile> store = open();
    const Lines traces = trace.take();
    EXPECT_EQ(tracesWith(traces, "Broken object file").size(), 1u);
    EXPECT_EQ(tracesWith(traces, c.trace).size(), 1u);
    EXPECT_EQ(tracesWith(traces, "Object (3) is kept on its page as a placeholder").size(), 1u);
    // The page still lists it; it has no record to send; the thumbnail is drawn.
    EXPECT_EQ(send(*store, commandWithInt(0xF22, 0)), Lines{"Page 7 [3 6]"});
    EXPECT_EQ(send(*store, commandWithId(0xF25, 3)), Lines{});
    EXPECT_EQ(send(*store, commandWithId(0xF25, 6)), Lines{"0x201 6 (54 bytes)"});
    EXPECT_EQ(send(*store, askBriefPage(7, 200)), Lines{"BriefPage 7"});
    // The next edit of the page keeps it, and the damaged file stays for repair even
    // once no page lists it.
    commit(*store, {9}, 10, {3, 6, 9}, 11, {10});
    EXPECT_EQ(send(*store, commandWithId(0xF23, 10)), Lines{"Page 10 [3 6 9]"});
    commit(*store, {}, 12, {}, 13, {12});
    send(*store, command(0xF0B));
    EXPECT_EQ(files_.content("W\\doc_edit\\3.object.bin"), damaged);
    EXPECT_FALSE(files_.has("W\\doc_edit\\6.object.bin"));
  }
}

// Whether steps keep the order a crash depends on: a file written in place from the commit
// log only after the log's flush; a file put in place on its own (a picture, a brief
// page) only after its own flush.
::testing::AssertionResult inSafeOrder(const Names& steps) {
  const auto before = [&](size_t i, const std::string& step) {
    return std::find(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(i), step) !=
           steps.begin() + static_cast<std::ptrdiff_t>(i);
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].rfind("rename ", 0) == 0 && !before(i, "flush " + steps[i].substr(7) + ".tmp")) {
      return ::testing::AssertionFailure() << steps[i] << " before its flush";
    }
    if (steps[i].rfind("write ", 0) == 0 && !before(i, "flush commit.log")) {
      return ::testing::AssertionFailure() << steps[i] << " before the log's flush";
    }
  }
  return ::testing::AssertionSuccess();
}

// What reaches the disk, and in which order, as the file layer is asked: a commit is one
// flush of the commit log (the first of a store also flushes the folder, for the log's
// name); then its files are written in place by the writer's thread without a flush or a
// rename of their own, and the close's checkpoint makes them durable. A picture is read
// back by name before its commit: its own flush, and its name on the disk before the log
// names it.
TEST_F(StorageFileTest, ACommitIsOneFlushOfTheCommitLogThenItsFilesAreWrittenInPlace) {
  struct Case {
    const char* what;
    std::vector<ByteVector> records;
    Names steps;  // the flushes and placements, in one order they may take
  };
  const Case kCases[] = {
      {"a stroke",
       {penRecord(9), pageRecord(10, {3, 6, 9}), documentRecord(11, {10})},
       {"flush commit.log", "flushFolder W\\doc_edit", "write 9.object.bin", "write 10.page.bin",
        "write 11.document.bin", "write history.bin"}},
      {"a picture",
       {resourceRecord(0x301, 9, {1, 2, 3}), objectRecord(0x101, 10, {9}, ByteVector(36, 0)),
        pageRecord(11, {3, 6, 10}), documentRecord(12, {11})},
       {"flush 9.resource.bin.tmp", "rename 9.resource.bin", "flushFolder W\\doc_edit", "flush commit.log",
        "flushFolder W\\doc_edit", "write 10.object.bin", "write 11.page.bin", "write 12.document.bin",
        "write history.bin"}},
      {"a paste of three strokes",
       {penRecord(9), penRecord(10), penRecord(11), pageRecord(12, {3, 6, 9, 10, 11}), documentRecord(13, {12})},
       {"flush commit.log", "flushFolder W\\doc_edit", "write 9.object.bin", "write 10.object.bin",
        "write 11.object.bin", "write 12.page.bin", "write 13.document.bin", "write history.bin"}},
      {"an undo", {commandWithId(0xF20, 5)}, {"flush commit.log", "flushFolder W\\doc_edit", "write history.bin"}},
      // A brief page is made again when lost: no folder flush for it, then or later.
      {"a brief page, then an undo",
       {askBriefPage(4, 200), commandWithId(0xF20, 5)},
       {"flush 4.briefpage.bin.tmp", "rename 4.briefpage.bin", "flush commit.log", "flushFolder W\\doc_edit",
        "write history.bin"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    Ptr<StorageFile> store = open();
    std::mutex stepsLock;  // the writer's thread records its writes too
    Names steps;
    const auto taken = [&] {
      store->waitForWrites();
      const std::lock_guard<std::mutex> held(stepsLock);
      Names out;
      out.swap(steps);
      return out;
    };
    files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
      const std::string name = path.substr(path.rfind('\\') + 1);
      const bool scratchOrLog = name.size() > 4 && (name.substr(name.size() - 4) == ".tmp" || name == "commit.log");
      const std::lock_guard<std::mutex> held(stepsLock);
      if (op == MemoryFileSystem::Op::flush) steps.push_back("flush " + name);
      if (op == MemoryFileSystem::Op::write && !scratchOrLog) steps.push_back("write " + name);
      if (op == MemoryFileSystem::Op::rename) steps.push_back("rename " + name);
      if (op == MemoryFileSystem::Op::replace) steps.push_back("replace " + name);
      if (op == MemoryFileSystem::Op::flushFolder) steps.push_back("flushFolder " + path);
      if (op == MemoryFileSystem::Op::flushFiles) steps.push_back("flushFiles");
      return 0;
    };
    for (const ByteVector& record : c.records) send(*store, record);
    Names found = taken();
    EXPECT_TRUE(inSafeOrder(found)) << ::testing::PrintToString(found);
    Names expected = c.steps;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // The log is there now: the next commit is the one flush.
    commit(*store, {20}, 21, {20}, 22, {21});
    found = taken();
    EXPECT_EQ(found.front(), "flush commit.log");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (Names{"flush commit.log", "write 20.object.bin", "write 21.page.bin", "write 22.document.bin",
                            "write history.bin"}));
    // Closed, the store checkpoints: the files the writer's thread put in place flushed
    // together, nothing written again, then one flush of the folder before the log goes.
    store = nullptr;
    found = steps;
    EXPECT_TRUE(inSafeOrder(found)) << ::testing::PrintToString(found);
    EXPECT_EQ(found, (Names{"flushFiles", "flushFolder W\\doc_edit", "flushFolder W\\doc_edit"}))
        << "the files, their folder, the log's removal";
    files_.failWith = nullptr;
    EXPECT_FALSE(files_.has("W\\doc_edit\\commit.log"));
  }
}

// Without history.bin a new store takes a page alone for a first version cut short, but
// a version without its page for damage: until a history is on the disk, records go in
// place one after the other, as written.
TEST_F(StorageFileTest, WithoutAHistoryOnTheDiskThePageOfTheFirstVersionIsInPlaceBeforeTheVersion) {
  Names steps;
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    const std::string name = path.substr(path.rfind('\\') + 1);
    if (op == MemoryFileSystem::Op::flush) steps.push_back("flush " + name);
    if (op == MemoryFileSystem::Op::rename) steps.push_back("rename " + name);
    return 0;
  };
  Ptr<StorageFile> store = open();
  files_.failWith = nullptr;
  EXPECT_EQ(steps, (Names{"flush 2.page.bin.tmp", "rename 2.page.bin", "flush 1.document.bin.tmp",
                          "rename 1.document.bin"}));
}

// A write that fails before the commit is on the disk refuses it, and the store stays
// as it was; one that fails after the log holds it (a file written in place by the
// writer's thread) loses nothing: the commit is taken, and the next checkpoint, or a new
// store's replay, writes the file.
TEST_F(StorageFileTest, AWriteThatFailsIsTracedAndTheCommitRefusedOnlyWhenTheLogDoesNotHoldIt) {
  struct Case {
    const char* what;
    std::string path;
    MemoryFileSystem::Op op;
    std::string traced;
    bool taken;
  };
  using Op = MemoryFileSystem::Op;
  const std::string error = " (error " + std::to_string(os::kErrorDiskFull) + ")";
  const Case kCases[] = {
      {"the resource", "11.resource.bin", Op::create, "11.resource.bin not written" + error, false},
      // Its name must be on the disk before the log names an object of it.
      {"the folder of the resource", "W\\doc_edit", Op::flushFolder, "doc_edit cannot be flushed" + error, false},
      {"the log", "commit.log", Op::write, "the commit log cannot be written" + error, false},
      {"the log's flush", "commit.log", Op::flush, "the commit log cannot be written" + error, false},
      // Written in place by the writer's thread once the log holds it.
      {"the object", "9.object.bin", Op::create, "9.object.bin not written" + error, true},
      {"the page", "10.page.bin", Op::create, "10.page.bin not written" + error, true},
      {"the version", "12.document.bin", Op::write, "12.document.bin not written" + error, true},
      {"the history", "history.bin", Op::create, "history.bin not written" + error, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    Ptr<StorageFile> store = open();
    send(*store, commandWithId(0xF20, 8));  // the log is there from now on
    const Lines before = workspace_.describeAll(*store);
    store->waitForWrites();
    std::atomic<bool> failed{false};  // once: the disk takes writes again after it
    files_.failWith = [&](Op op, const std::string& path) -> os::OsError {
      if (failed || op != c.op || path.find(c.path) == std::string::npos) return 0;
      failed = true;
      return os::kErrorDiskFull;
    };
    TraceRecorder trace;
    send(*store, resourceRecord(0x301, 11, {1, 2, 3}));
    send(*store, objectRecord(0x101, 9, {11}, ByteVector(36, 0)));
    send(*store, pageRecord(10, {3, 6, 9}));
    EXPECT_EQ(send(*store, documentRecord(12, {10})), Lines{c.taken ? "History 3 of [1 5 8 12]" : "History 2 of [1 5 8]"});
    store->waitForWrites();
    const Lines traces = trace.take();
    EXPECT_TRUE(failed);
    EXPECT_EQ(tracesWith(traces, c.traced).size(), 1u) << ::testing::PrintToString(traces);
    EXPECT_EQ(tracesWith(traces, "refused Document (12): the store could not keep it").size(), c.taken ? 0u : 1u);
    files_.failWith = nullptr;
    const Lines after = workspace_.describeAll(*store);
    if (!c.taken) EXPECT_EQ(after, before);
    // A new store finds the same, whole; and once the disk takes writes again, the next
    // edit is kept. The new store opens a copy of the disk: on the folder itself it would
    // replay and empty the log the open store still appends to.
    MemoryFileSystem copy = files_.clone();
    DiskWorkspace elsewhere(copy);
    EXPECT_EQ(elsewhere.describeAll(*elsewhere.open()), after);
    EXPECT_EQ(commit(*store, {13}, 14, {13}, 15, {14}),
              Lines{c.taken ? "History 4 of [1 5 8 12 15]" : "History 3 of [1 5 8 15]"});
    store = nullptr;
    EXPECT_FALSE(files_.has("W\\doc_edit\\history.bin.tmp"));
    EXPECT_FALSE(files_.has("W\\doc_edit\\commit.log"));
    EXPECT_EQ(send(*open(), command(0xF1F))[1], c.taken ? "History 4 of [1 5 8 12 15]" : "History 3 of [1 5 8 15]");
  }
}

// The log's flush fails, and so does the flush that empties it after the checkpoint: the
// commit is refused, a new store finds the history before it whole, and once the disk
// takes flushes again the store's next commit is kept.
TEST_F(StorageFileTest, WhenTheLogCannotBeFlushedNorEmptiedTheCommitIsRefusedAndTheStoreStaysWhole) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  send(*store, commandWithId(0xF20, 8));  // the log is there from now on
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    return op == MemoryFileSystem::Op::flush && path.find("commit.log") != std::string::npos ? os::kErrorDiskFull : 0;
  };
  {
    TraceRecorder trace;
    EXPECT_EQ(commit(*store, {9}, 10, {3, 6, 9}, 11, {10}), Lines{"History 2 of [1 5 8]"});
    const Lines traces = trace.take();
    EXPECT_EQ(tracesWith(traces, "refused Document (11)").size(), 1u);
    EXPECT_EQ(tracesWith(traces, "the commit log cannot be emptied").size(), 1u);
  }
  files_.failWith = nullptr;
  {
    TraceRecorder trace;
    EXPECT_EQ(send(*open(), command(0xF1F))[1], "History 2 of [1 5 8]");
    for (const std::string& line : trace.take()) {
      EXPECT_EQ(line.find("is missing while"), std::string::npos) << line;
      EXPECT_EQ(line.find("left out"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(commit(*store, {12}, 13, {3, 6, 12}, 14, {13}), Lines{"History 3 of [1 5 8 14]"});
  EXPECT_EQ(send(*open(), command(0xF1F))[1], "History 3 of [1 5 8 14]");
}

TEST_F(StorageFileTest, AFolderWhereNothingCanBeWrittenLosesNothingAndRecoversWhenItCan) {
  files_.failWith = [](MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    return op == MemoryFileSystem::Op::makeFolder || op == MemoryFileSystem::Op::create ? os::kErrorAccessDenied : 0;
  };
  TraceRecorder trace;
  Ptr<StorageFile> store = open();
  const Lines traces = trace.take();
  EXPECT_EQ(tracesWith(traces, "StorageFile: the folder W\\doc_edit cannot be made (error " +
                                   std::to_string(os::kErrorAccessDenied) + ")")
                .size(),
            1u);
  EXPECT_EQ(commit(*store, {3}, 4, {3}, 5, {4}), Lines{"History 0 of [1]"});
  EXPECT_FALSE(files_.has("W\\doc_edit"));

  // The folder can be made and written now: the first version is written with the next
  // commit, and a new store finds both.
  files_.failWith = nullptr;
  files_.putFolder("W\\doc_edit");
  EXPECT_EQ(commit(*store, {6}, 7, {6}, 8, {7}), Lines{"History 1 of [1 8]"});
  store = open();
  EXPECT_EQ(send(*store, command(0xF1F)), (Lines{"Meta 400x300", "History 1 of [1 8]", "Document 8 [7] at 0 to 400"}));
  EXPECT_EQ(send(*store, commandWithId(0xF20, 1)), Lines{"Document 1 [2] at 0 to 400"});
  EXPECT_EQ(send(*store, commandWithInt(0xF22, 0)), Lines{"Page 2 []"});
}

// A power cut while the store is open: what was put in place from the log and not flushed
// is lost, and the log is what the disk kept of it, whole or cut anywhere in its last
// commit (the files of a commit go in place only after its frame is flushed). A new store
// replays the whole commits, ignores the cut one (traced), and leaves the folder without
// a log; closed, the store leaves none either.
TEST_F(StorageFileTest, AnOpenReplaysTheWholeCommitsOfTheLogAndIgnoresOneCutShort) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  commit(*store, {9}, 10, {3, 6, 9}, 11, {10});
  const size_t first = files_.content("W\\doc_edit\\commit.log").size();
  commit(*store, {12}, 13, {3, 6, 9, 12}, 14, {13});
  MemoryFileSystem atPowerCut = files_.clone();
  const std::vector<uint8_t> log = atPowerCut.content("W\\doc_edit\\commit.log");
  ASSERT_GT(log.size(), first);
  store = nullptr;
  EXPECT_FALSE(files_.has("W\\doc_edit\\commit.log"));
  EXPECT_EQ(send(*open(), command(0xF1F))[1], "History 4 of [1 5 8 11 14]");

  struct Case {
    const char* what;
    size_t length;
    const char* history;
    const char* traced;
  };
  const Case kCases[] = {
      {"whole", log.size(), "History 4 of [1 5 8 11 14]", "2 commits replayed"},
      {"cut in the last commit's content", log.size() - 3, "History 3 of [1 5 8 11]", "bytes of a commit cut short"},
      {"cut in the last commit's head", first + 5, "History 3 of [1 5 8 11]", "bytes of a commit cut short"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files = atPowerCut.clone();
    files.recover(true);
    files.put("W\\doc_edit\\commit.log", std::vector<uint8_t>(log.begin(), log.begin() + c.length));
    DiskWorkspace workspace(files);
    TraceRecorder trace;
    Ptr<StorageFile> reopened = workspace.open();
    const Lines traces = trace.take();
    EXPECT_EQ(tracesWith(traces, c.traced).size(), 1u) << ::testing::PrintToString(traces);
    for (const std::string& line : traces) {
      EXPECT_EQ(line.find("left out"), std::string::npos) << line;
      EXPECT_EQ(line.find("Broken"), std::string::npos) << line;
    }
    EXPECT_EQ(workspace.send(*reopened, command(0xF1F))[1], c.history);
    EXPECT_FALSE(files.has("W\\doc_edit\\commit.log"));
  }
}

// The checkpoint makes the files of logged commits durable: flushed together where the
// writer's thread put them, or written again first where it could not. What fails there
// is traced, the log stays, and a new store replays it and loses nothing.
TEST_F(StorageFileTest, ACheckpointThatCannotMakeAFileDurableKeepsTheLogForTheNextOpen) {
  using Op = MemoryFileSystem::Op;
  struct Case {
    const char* what;
    Op op;
    std::string path;
    int failures;        // from the commit on; the disk takes it again after them
    bool logStays;
    std::string traced;  // by the close
  };
  const Case kCases[] = {
      {"the files' flush", Op::flushFiles, "", 1, true, "the files of the commit log cannot be flushed"},
      {"the folder's flush", Op::flushFolder, "doc_edit", 1, true, "doc_edit cannot be flushed"},
      {"a file the writer could not write, written again", Op::create, "9.object.bin", 1, false, ""},
      {"a file that cannot be written again either", Op::create, "9.object.bin", 2, true, "9.object.bin not written"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    Ptr<StorageFile> store = open();
    send(*store, commandWithId(0xF20, 8));  // the log is there from now on
    store->waitForWrites();
    std::atomic<int> failures{0};
    const auto failing = [&](Op op, const std::string& path) -> os::OsError {
      if (failures >= c.failures || op != c.op || path.find(c.path) == std::string::npos) return 0;
      ++failures;
      return os::kErrorDiskFull;
    };
    // A file from the writer's thread on; the flushes only at the close.
    if (c.op == Op::create) files_.failWith = failing;
    EXPECT_EQ(commit(*store, {9}, 10, {3, 6, 9}, 11, {10}), Lines{"History 3 of [1 5 8 11]"});
    store->waitForWrites();
    files_.failWith = failing;
    TraceRecorder trace;
    store = nullptr;
    EXPECT_EQ(failures, c.failures);
    if (!c.traced.empty()) EXPECT_EQ(tracesWith(trace.take(), c.traced).size(), 1u);
    EXPECT_EQ(files_.has("W\\doc_edit\\commit.log"), c.logStays);
    files_.failWith = nullptr;
    // What a power cut now would leave.
    MemoryFileSystem cut = files_.clone();
    cut.recover(true);
    DiskWorkspace workspace(cut);
    EXPECT_EQ(workspace.send(*workspace.open(), command(0xF1F))[1], "History 3 of [1 5 8 11]");
    EXPECT_FALSE(cut.has("W\\doc_edit\\commit.log"));
    EXPECT_TRUE(cut.has("W\\doc_edit\\9.object.bin"));
  }
}

// Files of a logged commit that a later commit removes: their removal is logged, so a
// replay after a crash does not bring them back (a new store would keep them aside in
// doc_unlisted). A crash keeps the removal at once; a power cut once the next commit's
// flush took it to the disk.
TEST_F(StorageFileTest, ARemovalInTheLogSurvivesACrashAndAReplay) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  commit(*store, {9}, 10, {3, 6, 9}, 11, {10});
  send(*store, commandWithId(0xF20, 8));  // undo: version 11 is a redo now
  EXPECT_EQ(commit(*store, {12}, 13, {3, 6, 12}, 14, {13}), Lines{"History 3 of [1 5 8 14]"});
  MemoryFileSystem atCrash = files_.clone();
  commit(*store, {15}, 16, {3, 6, 12, 15}, 17, {16});
  MemoryFileSystem atPowerCut = files_.clone();
  struct Case {
    const char* what;
    MemoryFileSystem* files;
    bool powerCut;
    const char* history;
  };
  const Case kCases[] = {
      {"a crash after the removal", &atCrash, false, "History 3 of [1 5 8 14]"},
      {"a power cut after the next commit's flush", &atPowerCut, true, "History 4 of [1 5 8 14 17]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    c.files->recover(c.powerCut);
    DiskWorkspace workspace(*c.files);
    Ptr<StorageFile> reopened = workspace.open();
    EXPECT_EQ(workspace.send(*reopened, command(0xF1F))[1], c.history);
    for (const char* name : {"9.object.bin", "10.page.bin", "11.document.bin"}) {
      EXPECT_FALSE(c.files->has(std::string("W\\doc_edit\\") + name)) << name;
      EXPECT_FALSE(c.files->has(std::string("W\\doc_unlisted\\") + name)) << name;
    }
    EXPECT_TRUE(c.files->has("W\\doc_edit\\12.object.bin"));
  }
}

// A crash right after the flush of a change's frame, before anything it removes is
// removed: the frame holds the removals, so a new store removes what the history no
// longer lists rather than keeping it aside in doc_unlisted. For files the log still
// holds and for files a checkpoint made durable, for a commit and for keeping only the
// current version.
TEST_F(StorageFileTest, ACrashRightAfterAChangesFlushLeavesNothingItRemovesBehind) {
  struct Case {
    const char* what;
    bool checkpointFirst;
    ByteVector change;  // after the resource, object 9, page 10 and version 11, then undo
    const char* history;
    Names gone;
  };
  const Case kCases[] = {
      {"a commit after an undo, the redo version in the log", false, {}, "History 3 of [1 5 8 14]",
       {"9.object.bin", "10.page.bin", "11.document.bin", "12.resource.bin"}},
      {"a commit after an undo, the redo version durable", true, {}, "History 3 of [1 5 8 14]",
       {"9.object.bin", "10.page.bin", "11.document.bin", "12.resource.bin"}},
      {"only the current version kept", false, command(0xF0B), "History 0 of [8]",
       {"1.document.bin", "2.page.bin", "4.page.bin", "5.document.bin", "9.object.bin", "10.page.bin",
        "11.document.bin", "12.resource.bin"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    files_.putFolder("W");
    files_.putFolder("D");
    makeThreeVersions();
    Ptr<StorageFile> store = open();
    send(*store, resourceRecord(0x301, 12, ByteVector(40, 7)));  // a picture on the redo version
    send(*store, objectRecord(0x101, 9, {12}, ByteVector(36, 0)));
    send(*store, pageRecord(10, {3, 6, 9}));
    send(*store, documentRecord(11, {10}));
    send(*store, commandWithId(0xF20, 8));  // undo
    if (c.checkpointFirst) {
      store = nullptr;  // the close's checkpoint puts every file in place and removes the log
      ASSERT_FALSE(files_.has("W\\doc_edit\\commit.log"));
      store = open();
      send(*store, commandWithId(0xF20, 5));  // a log again, holding history.bin only
      send(*store, commandWithId(0xF20, 8));
    }
    store->waitForWrites();
    // Stopped right after the change's frame is flushed: nothing after it reaches the disk.
    std::atomic<bool> stopped{false};
    files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
      if (stopped) return os::kErrorGeneral;
      if (op == MemoryFileSystem::Op::flush && path.find("commit.log") != std::string::npos) stopped = true;
      return 0;
    };
    const Lines replies = c.change.empty() ? commit(*store, {13}, 15, {3, 6, 13}, 14, {15}) : send(*store, c.change);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(replies.back(), c.history);
    store->waitForWrites();
    MemoryFileSystem atCrash = files_.clone();
    store = nullptr;
    DiskWorkspace workspace(atCrash);
    Ptr<StorageFile> reopened = workspace.open();
    EXPECT_EQ(workspace.send(*reopened, command(0xF1F))[1], c.history);
    EXPECT_EQ(atCrash.filesIn("W\\doc_unlisted"), Names{});
    for (const std::string& name : c.gone) EXPECT_FALSE(atCrash.has("W\\doc_edit\\" + name)) << name;
    EXPECT_TRUE(atCrash.has("W\\doc_edit\\3.object.bin"));
  }
}

// The removals a commit logs ahead are exactly the files it then removes: counted from
// the holders of each item, whatever holds them (versions dropped after an undo, the open
// page, pages left pending, a picture shared by two objects).
TEST_F(StorageFileTest, ACommitLogsAheadExactlyTheFilesItRemoves) {
  struct Step {
    ByteVector record;
    Names removed;  // by the step, when it is a commit
  };
  const std::vector<Step> kSteps = {
      {commandWithId(0xF20, 5), {}},  // undo: version 8 is a redo
      {commandWithId(0xF23, 7), {}},  // its page opened by id
      {penRecord(9, 9), {}},
      {pageRecord(10, {3, 9}), {}},
      {documentRecord(11, {10}), {"6.object.bin", "7.page.bin", "8.document.bin"}},
      // A picture on two objects; a page sent and left pending beside the committed one.
      {resourceRecord(0x301, 12, ByteVector(30, 1)), {}},
      {objectRecord(0x101, 13, {12}, ByteVector(36, 0)), {}},
      {objectRecord(0x101, 14, {12}, ByteVector(36, 1)), {}},
      {pageRecord(15, {3, 13, 14}), {}},
      {pageRecord(16, {3}), {}},
      {documentRecord(17, {15}), {}},
      // A second commit at once releases the page left pending.
      {documentRecord(18, {15}, 0.5f), {"16.page.bin"}},
      {commandWithId(0xF20, 11), {}},  // undo twice: 17 and 18 are redos
      {penRecord(19, 19), {}},
      {pageRecord(20, {3, 9, 19}), {}},
      {documentRecord(21, {20}),
       {"12.resource.bin", "13.object.bin", "14.object.bin", "15.page.bin", "17.document.bin", "18.document.bin"}},
  };
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  send(*store, commandWithId(0xF20, 8));  // the log is there from now on
  TraceRecorder trace;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(describe(step.record));
    store->waitForWrites();
    const Names before = editFiles();
    const Lines replies = send(*store, step.record);
    store->waitForWrites();
    if (kindOf(step.record) != 0x00B) continue;
    ASSERT_EQ(replies.back().rfind("History", 0), 0u) << ::testing::PrintToString(replies);
    CommitLog::Contents log;
    ASSERT_EQ(CommitLog::read(files_, u16("W\\doc_edit\\commit.log"), log), 0u);
    ASSERT_FALSE(log.commits.empty());
    Names logged;
    for (const CommitLog::Entry& entry : log.commits.back()) {
      if (entry.removed) logged.push_back(entry.name);
    }
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, step.removed);
    const Names after = editFiles();
    Names gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    EXPECT_EQ(gone, step.removed);
  }
  for (const std::string& line : trace.take()) EXPECT_EQ(line.find("stays someone's"), std::string::npos) << line;
}

// A log that reached its size is set aside while its checkpoint runs on the writer's
// thread, and the next commits go to a new log: an open after a power cut in between
// replays the log set aside first, so that the newer commits win, and removes both.
TEST_F(StorageFileTest, AnOpenReplaysALogSetAsideBeforeTheNewOne) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  commit(*store, {9}, 10, {3, 6, 9}, 11, {10});
  const std::vector<uint8_t> older = files_.content("W\\doc_edit\\commit.log");
  commit(*store, {12}, 13, {3, 6, 9, 12}, 14, {13});
  MemoryFileSystem atPowerCut = files_.clone();
  const std::vector<uint8_t> log = atPowerCut.content("W\\doc_edit\\commit.log");
  ASSERT_GT(log.size(), older.size());
  const std::vector<uint8_t> newer(log.begin() + static_cast<std::ptrdiff_t>(older.size()), log.end());
  store = nullptr;

  struct Case {
    const char* what;
    bool withNewer;
    size_t newerLength;
    const char* history;
  };
  const Case kCases[] = {
      {"both logs", true, newer.size(), "History 4 of [1 5 8 11 14]"},
      {"only the log set aside", false, 0, "History 3 of [1 5 8 11]"},
      {"the new log cut short", true, newer.size() - 3, "History 3 of [1 5 8 11]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files = atPowerCut.clone();
    files.recover(true);
    files.put("W\\doc_edit\\commit.older.log", older);
    if (c.withNewer) {
      files.put("W\\doc_edit\\commit.log", std::vector<uint8_t>(newer.begin(), newer.begin() + c.newerLength));
    } else {
      files.remove(u16("W\\doc_edit\\commit.log"));
    }
    DiskWorkspace workspace(files);
    Ptr<StorageFile> reopened = workspace.open();
    EXPECT_EQ(workspace.send(*reopened, command(0xF1F))[1], c.history);
    EXPECT_FALSE(files.has("W\\doc_edit\\commit.log"));
    EXPECT_FALSE(files.has("W\\doc_edit\\commit.older.log"));
  }
}

// The memory file system with a gate before the scratch files: while it is shut, every
// thread that makes one waits there (at most ten seconds, then it goes on and the gate
// says so).
class GatedFileSystem : public os::FileSystem {
 public:
  explicit GatedFileSystem(MemoryFileSystem& files) : files_(files) {}

  void shut() {
    const std::lock_guard<std::mutex> held(mutex_);
    shut_ = true;
  }
  void open() {
    {
      const std::lock_guard<std::mutex> held(mutex_);
      shut_ = false;
    }
    changed_.notify_all();
  }
  // Whether a thread came to the shut gate within ten seconds.
  bool someoneWaits() {
    std::unique_lock<std::mutex> held(mutex_);
    return changed_.wait_for(held, std::chrono::seconds(10), [&] { return waiting_ > 0; });
  }
  bool timedOut() {
    const std::lock_guard<std::mutex> held(mutex_);
    return timedOut_;
  }

  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    const os::Utf16String scratch(os::kScratchSuffix);
    if (mode == OpenMode::create && path.size() > scratch.size() &&
        os::Utf16String(path.substr(path.size() - scratch.size())) == scratch) {
      std::unique_lock<std::mutex> held(mutex_);
      ++waiting_;
      changed_.notify_all();
      if (!changed_.wait_for(held, std::chrono::seconds(10), [&] { return !shut_; })) timedOut_ = true;
      --waiting_;
    }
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
  os::OsError list(os::Utf16View folder, std::vector<os::FolderEntry>& out) override { return files_.list(folder, out); }

 private:
  MemoryFileSystem& files_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shut_ = false;
  int waiting_ = 0;
  bool timedOut_ = false;
};

// The checkpoint of a log past its size writes and flushes its files on the writer's
// thread: the commit returns while it waits at the gate, and so does the next one past the
// size (the log grows on); once it is done the log set aside is gone and the files survive
// a power cut. One that fails keeps that log, and the next commit checkpoints first;
// nothing is lost.
TEST_F(StorageFileTest, ACheckpointOfAFullLogRunsBesideTheCommitAndAFailedOneIsCaughtUpByTheNext) {
  makeThreeVersions();
  // The size for a checkpoint: the log of the first commit, read while its store is open.
  int64_t checkpointBytes = 0;
  {
    MemoryFileSystem probe = files_.clone();
    DiskWorkspace workspace(probe);
    Ptr<StorageFile> store = workspace.open();
    workspace.commit(*store, {9}, 10, {3, 6, 9}, 11, {10});
    checkpointBytes = static_cast<int64_t>(probe.content("W\\doc_edit\\commit.log").size());
  }
  GatedFileSystem gated(files_);
  DiskWorkspace workspace(gated);
  workspace.setCheckpointBytes(checkpointBytes);
  Ptr<StorageFile> store = workspace.open();

  gated.shut();
  EXPECT_EQ(workspace.commit(*store, {9}, 10, {3, 6, 9}, 11, {10}), Lines{"History 3 of [1 5 8 11]"});
  EXPECT_TRUE(gated.someoneWaits());
  EXPECT_FALSE(gated.timedOut()) << "the commit waited for its checkpoint";
  EXPECT_TRUE(files_.has("W\\doc_edit\\commit.older.log"));
  // Past the size again while that checkpoint still runs: the log grows on.
  EXPECT_EQ(workspace.commit(*store, {12}, 13, {3, 6, 9, 12}, 14, {13}), Lines{"History 4 of [1 5 8 11 14]"});
  EXPECT_FALSE(gated.timedOut()) << "the second commit waited for the first one's checkpoint";
  gated.open();
  store->waitForWrites();
  EXPECT_FALSE(files_.has("W\\doc_edit\\commit.older.log"));
  EXPECT_FALSE(files_.content("W\\doc_edit\\commit.log").empty());
  MemoryFileSystem afterPowerCut = files_.clone();
  afterPowerCut.recover(true);
  {
    DiskWorkspace reopened(afterPowerCut);
    EXPECT_EQ(reopened.send(*reopened.open(), command(0xF1F)).at(1), "History 4 of [1 5 8 11 14]");
  }

  const std::string scratch = os::utf16ToAnsi(os::kScratchSuffix);
  std::atomic<bool> failOnce{true};
  files_.failWith = [&](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    const bool isScratch = path.size() > scratch.size() && path.compare(path.size() - scratch.size(), scratch.size(), scratch) == 0;
    return op == MemoryFileSystem::Op::create && isScratch && failOnce.exchange(false) ? os::kErrorDiskFull : 0;
  };
  TraceRecorder trace;
  EXPECT_EQ(workspace.commit(*store, {15}, 16, {3, 6, 9, 12, 15}, 17, {16}), Lines{"History 5 of [1 5 8 11 14 17]"});
  store->waitForWrites();
  EXPECT_EQ(tracesWith(trace.take(), "not written").size(), 1u);
  EXPECT_TRUE(files_.has("W\\doc_edit\\commit.older.log"));

  EXPECT_EQ(workspace.commit(*store, {18}, 19, {3, 6, 9, 12, 15, 18}, 20, {19}),
            Lines{"History 6 of [1 5 8 11 14 17 20]"});
  store->waitForWrites();
  EXPECT_FALSE(files_.has("W\\doc_edit\\commit.older.log"));
  afterPowerCut = files_.clone();
  afterPowerCut.recover(true);
  // Without the logs: every file of the four commits is durable in its place.
  afterPowerCut.remove(u16("W\\doc_edit\\commit.log"));
  DiskWorkspace reopened(afterPowerCut);
  EXPECT_EQ(reopened.send(*reopened.open(), command(0xF1F)).at(1), "History 6 of [1 5 8 11 14 17 20]");
  files_.failWith = nullptr;
}

TEST_F(StorageFileTest, FilesGoOnlyOnceTheHistoryOnTheDiskNoLongerListsThem) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  // Keeping only version 8 while the commit log cannot be written: nothing is deleted,
  // and a new store still finds all three versions.
  files_.failWith = [](MemoryFileSystem::Op op, const std::string& path) -> os::OsError {
    return op == MemoryFileSystem::Op::create && path.find("commit.log") != std::string::npos ? os::kErrorDiskFull
                                                                                                 : 0;
  };
  send(*store, command(0xF0B));
  EXPECT_TRUE(files_.has("W\\doc_edit\\1.document.bin"));
  EXPECT_TRUE(files_.has("W\\doc_edit\\4.page.bin"));
  EXPECT_EQ(send(*open(), command(0xF1F))[1], "History 2 of [1 5 8]");
  // Once it can be written, the files of the dropped versions go.
  files_.failWith = nullptr;
  send(*store, commandWithInt(0xF22, 0));
  EXPECT_EQ(editFiles(), (Names{"3.object.bin", "6.object.bin", "7.page.bin", "8.document.bin", "history.bin"}));
}

TEST_F(StorageFileTest, RecordsOfItemsTheStoreHoldsAreRefusedAndTheirFilesKept) {
  makeThreeVersions();
  Ptr<StorageFile> store = open();
  const ByteVector object = files_.content("W\\doc_edit\\3.object.bin");
  TraceRecorder trace;
  send(*store, penRecord(3, 0x77));
  send(*store, resourceRecord(0x301, 20, {1}));
  send(*store, resourceRecord(0x301, 20, {2}));
  send(*store, documentRecord(5, {4}));
  EXPECT_EQ(tracesWith(trace.take(), "E QX: StorageFile"),
            (Lines{"E QX: StorageFile refused object (3): the store holds that object already",
                   "E QX: StorageFile refused resource (20): the store holds that resource already",
                   "E QX: StorageFile: Document (5) is a version of the history already"}));
  EXPECT_EQ(files_.content("W\\doc_edit\\3.object.bin"), object);
  EXPECT_EQ(files_.content("W\\doc_edit\\20.resource.bin"), resourceRecord(0x301, 20, {1}));
}

TEST_F(StorageFileTest, LeftoversOfInterruptedWritesAreRemovedWhenAStoreOpens) {
  makeThreeVersions();
  files_.put("W\\doc_edit\\9.object.bin.tmp", {1, 2});
  files_.put("W\\doc_brief\\4.briefpage.bin.tmp", {1});
  Ptr<StorageFile> store = open();
  EXPECT_FALSE(files_.has("W\\doc_edit\\9.object.bin.tmp"));
  EXPECT_FALSE(files_.has("W\\doc_brief\\4.briefpage.bin.tmp"));
  EXPECT_EQ(send(*store, command(0xF1F))[1], "History 2 of [1 5 8]");
}

// A page alone without history.bin is what a store stopped while making its first version
// leaves: written again with its id, which only an empty page may be (its size may differ:
// another screen), traced by name. A page holding objects is never written over.
TEST_F(StorageFileTest, ALonePageIsWrittenAgainAsTheFirstVersionOnlyWhenItHoldsNoObject) {
  struct Case {
    const char* what;
    ByteVector page;
    Names lost;
    Lines traces;
  };
  const Case cases[] = {
      {"an empty page of another size",
       pageRecord(4, {}, 400, 0),
       {"4.page.bin"},
       {"I QX: StorageFile: the first version was not finished; 4.page.bin is made again"}},
      {"a page holding an object", pageRecord(4, {3}), {}, {}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.putFolder("W");
    files.putFolder("W\\doc_edit");
    files.putFolder("D");
    files.put("W\\doc_edit\\4.page.bin", c.page);
    const MemoryFileSystem original = files.clone();
    DiskWorkspace disk(files);
    TraceRecorder trace;
    Ptr<StorageFile> store = disk.open();
    EXPECT_EQ(lostFiles(original, files), c.lost) << c.what;
    EXPECT_EQ(tracesWith(trace.take(), "made again"), c.traces) << c.what;
    if (!c.lost.empty()) {
      EXPECT_EQ(files.content("W\\doc_edit\\4.page.bin"), pageRecord(4, {})) << c.what;
      EXPECT_EQ(disk.send(*store, command(0xF1F)),
                (Lines{"Meta 400x300", "History 0 of [3]", "Document 3 [4] at 0 to 400"}))
          << c.what;
    }
  }
}

// Files of an edit that was never committed, or of a commit that was stopped (ids above
// the history's last id), are no one's once a store loads a history whose every item
// loaded; while anything of the history is damaged they stay, as they may be all that
// is left.
TEST_F(StorageFileTest, RecordFilesNoVersionListsGoOnlyAfterAHistoryThatLoadedWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> damage;  // files removed before the store opens
    bool removed;
  };
  const Case cases[] = {
      {"a history that loads whole", {}, true},
      {"a version left out", {"4.page.bin"}, false},
      {"an object kept as a placeholder", {"6.object.bin"}, false},
  };
  const Names orphans = {"10.page.bin", "11.document.bin", "12.resource.bin", "9.object.bin"};
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.putFolder("W");
    files.putFolder("D");
    DiskWorkspace disk(files);
    {
      Ptr<StorageFile> store = disk.open();
      disk.commit(*store, {3}, 4, {3}, 5, {4});
      disk.commit(*store, {6}, 7, {3, 6}, 8, {7});
    }
    for (const std::string& name : orphans) files.put(std::string(kEdit) + "\\" + name, {1, 2, 3});
    files.put(std::string(kEdit) + "\\notes.txt", {4});
    for (const std::string& name : c.damage) files.erase(std::string(kEdit) + "\\" + name);
    TraceRecorder trace;
    Ptr<StorageFile> store = disk.open();
    Names expected = {"1.document.bin", "2.page.bin", "3.object.bin", "4.page.bin", "5.document.bin",
                      "6.object.bin",   "7.page.bin", "8.document.bin", "history.bin", "notes.txt"};
    if (!c.removed) expected.insert(expected.end(), orphans.begin(), orphans.end());
    for (const std::string& name : c.damage) expected.erase(std::find(expected.begin(), expected.end(), name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files.filesIn(kEdit), expected) << c.what;
    EXPECT_EQ(tracesWith(trace.take(), "listed by no version and newer than the history; removed").size(), c.removed ? orphans.size() : 0u)
        << c.what;
    // New ids still follow the files that were there.
    EXPECT_EQ(disk.lastId(), Lines{"LastId 12"}) << c.what;
  }
}

// A record whose count is damaged downwards still loads whole and lists less than it
// names: what it named only in the bytes after the count is no edit's leftover (its id
// is not above the history's last id). It goes aside into W\doc_unlisted, traced by
// name; the file of an edit never committed (an id above the last id) still goes.
TEST_F(StorageFileTest, WhatADamagedCountNoLongerListsIsKeptAsideNeverDeleted) {
  struct Case {
    const char* what;
    const char* file;  // the record damaged: one byte, the low byte of its count
    size_t at;
    Names keptAside;
  };
  const Case cases[] = {
      {"a version's page count 2 -> 1", "9.document.bin", 39, {"6.resource.bin", "7.object.bin", "8.page.bin"}},
      {"a page's object count 2 -> 1", "8.page.bin", 19, {"6.resource.bin", "7.object.bin"}},
      {"a picture's resource count 1 -> 0", "7.object.bin", 13, {"6.resource.bin"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    files.putFolder("W");
    files.putFolder("D");
    DiskWorkspace disk(files);
    {
      Ptr<StorageFile> store = disk.open();
      disk.commit(*store, {3}, 4, {3}, 5, {4});
      disk.send(*store, resourceRecord(0x301, 6, {1, 2, 3}));
      disk.send(*store, objectRecord(0x101, 7, {6}, ByteVector(36, 0)));
      disk.send(*store, pageRecord(8, {3, 7}));
      disk.send(*store, documentRecord(9, {4, 8}));
    }
    const std::string damaged = std::string(kEdit) + "\\" + c.file;
    ByteVector bytes = files.content(damaged);
    ASSERT_GT(bytes.size(), c.at) << c.what;
    --bytes[c.at];
    files.put(damaged, bytes);
    files.put(std::string(kEdit) + "\\10.object.bin", penRecord(10));
    const MemoryFileSystem original = files.clone();
    TraceRecorder trace;
    Ptr<StorageFile> store = disk.open();
    const Lines traces = trace.take();
    EXPECT_EQ(files.filesIn("W\\doc_unlisted"), c.keptAside) << c.what;
    for (const std::string& name : c.keptAside) {
      EXPECT_FALSE(files.has(std::string(kEdit) + "\\" + name)) << c.what;
      EXPECT_EQ(files.content("W\\doc_unlisted\\" + name), original.content(std::string(kEdit) + "\\" + name))
          << c.what << ": " << name;
      EXPECT_EQ(tracesWith(traces, "StorageFile: " + name + " is listed by no version; kept aside as W\\doc_unlisted\\" +
                                       name).size(),
                1u)
          << c.what << ": " << name;
    }
    EXPECT_EQ(lostFiles(original, files), Names{"10.object.bin"}) << c.what;
    EXPECT_EQ(tracesWith(traces, "10.object.bin is listed by no version and newer than the history; removed").size(), 1u)
        << c.what;
    EXPECT_EQ(disk.lastId(), Lines{"LastId 10"}) << c.what;
  }
}

// A file kept aside before keeps its place there: the next one of that name gets a
// number after it.
TEST_F(StorageFileTest, AFileKeptAsideTwiceUnderOneNameKeepsBoth) {
  makeThreeVersions();
  files_.putFolder("W\\doc_unlisted");
  files_.put("W\\doc_unlisted\\6.page.bin", {1});
  files_.put(std::string(kEdit) + "\\6.page.bin", {2});
  Ptr<StorageFile> store = open();
  EXPECT_EQ(files_.filesIn("W\\doc_unlisted"), (Names{"6.page.bin", "6.page.bin.2"}));
  EXPECT_EQ(files_.content("W\\doc_unlisted\\6.page.bin"), ByteVector{1});
  EXPECT_EQ(files_.content("W\\doc_unlisted\\6.page.bin.2"), ByteVector{2});
  EXPECT_FALSE(files_.has(std::string(kEdit) + "\\6.page.bin"));
}

// Real files: natively in a scratch folder, under Wine with Windows paths.
TEST(StorageFileOnDisk, NotesSurviveTheStoreAndABrokenHistoryLeavesAnArchiveThatUnzipAccepts) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  os::FileSystem& files = os::nativeFileSystem();
  const std::string workspace = os::testsupport::ascii(temp / "Quillora3");
  const std::string documents = os::testsupport::ascii(temp / "Documents\\Quillora3");
  DiskWorkspace disk(files, workspace, documents);
  Lines before;
  {
    Ptr<StorageFile> store = disk.open();
    disk.commit(*store, {3}, 4, {3}, 5, {4});
    disk.commit(*store, {6}, 7, {3, 6}, 8, {7});
    EXPECT_EQ(disk.send(*store, askBriefPage(4, 200)), Lines{"BriefPage 4"});
    before = disk.describeAll(*store);
  }
  {
    Ptr<StorageFile> store = disk.open();
    EXPECT_EQ(disk.describeAll(*store), before);
  }
  std::vector<uint8_t> stroke;
  ASSERT_EQ(os::readWholeFile(files, temp / "Quillora3\\doc_edit\\6.object.bin", stroke), 0u);
  EXPECT_EQ(stroke, penRecord(6, 6));
  std::vector<uint8_t> brief;
  EXPECT_EQ(os::readWholeFile(files, temp / "Quillora3\\doc_brief\\4.briefpage.bin", brief), 0u);

  // A page of two pictures, whose bytes a new store reads from their files when it
  // draws the page's thumbnail.
  {
    Ptr<StorageFile> store = disk.open();
    const Ptr<document::QuilloraResourceBitmap> sunset = document::testsupport::picture(20, 22, [](int u, int v) {
      if (u == 0 || v == 0 || u == 19 || v == 21) return 0xFF302020u;
      return 0xFF000000u | uint32_t(255 - v * 4) << 16 | uint32_t(60 + v * 8) << 8 | uint32_t(40 + u * 6);
    }, 10);
    const Ptr<document::QuilloraResourceBitmap> chequers = document::testsupport::picture(10, 10, [](int u, int v) {
      return ((u / 2 + v / 2) % 2) ? 0xFF2060C0u : 0xFFF0F0F0u;
    }, 11);
    Ptr<document::QuilloraBitmapObject> first = document::QuilloraBitmapObject::create(sunset, 0, 8, 0, 120, 150);
    Ptr<document::QuilloraBitmapObject> second = document::QuilloraBitmapObject::create(chequers, 0, 6, 6, 300, 150);
    first->setId(12);
    second->setId(13);
    for (const Bytes& r : {sunset->toBin(), chequers->toBin(), first->toBin(), second->toBin()}) {
      disk.send(*store, bytesOf(r));
    }
    disk.send(*store, pageRecord(14, {12, 13}));
    EXPECT_EQ(disk.send(*store, documentRecord(15, {7, 14})), Lines{"History 3 of [1 5 8 15]"});
  }
  {
    Ptr<StorageFile> store = disk.open();
    TraceRecorder trace;
    const std::vector<ByteVector> replies = disk.sendForBytes(*store, askBriefPage(14, 200));
    EXPECT_EQ(trace.take(), Lines{});
    ASSERT_EQ(replies.size(), 1u);
    const Ptr<document::QuilloraBriefPage> thumbnail =
        document::QuilloraBriefPage::read(replies[0].data(), static_cast<int32_t>(replies[0].size()));
    ASSERT_TRUE(thumbnail->thumbnail());
    EXPECT_EQ(thumbnail->thumbnail()->row(75)[60] >> 24, 0xFFu) << "the sunset";
    EXPECT_EQ(thumbnail->thumbnail()->row(75)[150] >> 24, 0xFFu) << "the chequers";
    EXPECT_EQ(thumbnail->thumbnail()->row(2)[198], 0u) << "nothing in the corner";
    // For a person to look at: the thumbnail as the store keeps it.
    const uint32_t png = static_cast<uint32_t>(replies[0].size()) - document::QuilloraBriefPage::kRecordFixedSize;
    EXPECT_EQ(os::writeWholeFile(files, u16("storage_file_brief_page.png"),
                                 replies[0].data() + document::QuilloraBriefPage::kRecordFixedSize, png),
              0u);
  }

  // A broken history: archived in the documents folder, then a fresh note.
  const uint8_t broken[] = {0, 0x20, 0, 0, 0};
  ASSERT_EQ(os::writeWholeFile(files, temp / "Quillora3\\doc_edit\\history.bin", broken, 5), 0u);
  Ptr<StorageFile> store = disk.open();
  EXPECT_EQ(disk.lastId(), Lines{"LastId 2"});
  std::vector<os::FolderEntry> archives;
  ASSERT_EQ(files.list(temp / "Documents\\Quillora3", archives), 0u);
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_EQ(os::testsupport::ascii(archives[0].name), "LoadingError20240102.030405.qxa");
  // For Linux unzip: this folder is the test's working folder.
  std::vector<uint8_t> archive;
  ASSERT_EQ(os::readWholeFile(files, temp / "Documents\\Quillora3\\LoadingError20240102.030405.qxa", archive), 0u);
  ASSERT_EQ(os::writeWholeFile(files, u16("loading-error.qxa"), archive.data(), static_cast<uint32_t>(archive.size())),
            0u);
}

#ifndef _WIN32
// A workspace may come from a restored backup or a shared folder: natively a backslash
// in a listed name is a separator, so a name the store never makes is never joined to
// a folder to open, move or delete; and what is not a plain file is never read.
std::string nativeOf(const os::Utf16String& path) {
  std::string out = os::utf16ToUtf8(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

void putNative(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, "keep", 4), 4);
  ::close(fd);
}

bool existsNative(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

class StorageFileOutsideInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    ASSERT_TRUE(os::createDirectories(files, temp / "Quillora3\\doc_edit"));
  }
  void breakHistory() {
    const uint8_t broken[] = {0, 0x20, 0, 0, 0};
    ASSERT_EQ(os::writeWholeFile(files, temp / "Quillora3\\doc_edit\\history.bin", broken, 5), 0u);
  }

  TempFolder temp;
  os::FileSystem& files = os::nativeFileSystem();
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use{&codec};
  DiskWorkspace disk{files, os::testsupport::ascii(temp / "Quillora3"),
                     os::testsupport::ascii(temp / "Documents\\Quillora3")};
  const std::string root = nativeOf(temp.path());
  const std::string edit = root + "/Quillora3/doc_edit";
};

TEST_F(StorageFileOutsideInput, NamesTheStoreNeverMakesAreLeftAloneAndNothingOutsideIsTouched) {
  {
    Ptr<StorageFile> store = disk.open();
    disk.commit(*store, {3}, 4, {3}, 5, {4});
  }
  // edit/../../ is the scratch folder's root.
  putNative(root + "/victim.tmp");
  putNative(root + "/victim.bin");
  putNative(edit + "/..\\..\\victim.tmp");
  {
    TraceRecorder trace;
    Ptr<StorageFile> store = disk.open();
    EXPECT_TRUE(existsNative(root + "/victim.tmp")) << "deleted as a scratch file";
    EXPECT_TRUE(existsNative(edit + "/..\\..\\victim.tmp"));
    EXPECT_EQ(tracesWith(trace.take(), "is not a scratch file of the store; it is left alone").size(), 1u);
    EXPECT_EQ(disk.send(*store, command(0xF1F))[1], "History 1 of [1 5]");
  }
  putNative(edit + "/..\\..\\victim.bin");
  breakHistory();
  TraceRecorder trace;
  Ptr<StorageFile> store = disk.open();
  EXPECT_EQ(disk.lastId(), Lines{"LastId 2"});
  EXPECT_TRUE(existsNative(root + "/victim.bin")) << "deleted once the broken history was archived";
  EXPECT_FALSE(tracesWith(trace.take(), "is not the store's; it is left alone").empty());
  // The folder that kept them went aside whole; the new one holds only the store's files.
  const std::string aside = edit + ".LoadingError20240102.030405";
  EXPECT_TRUE(existsNative(aside + "/..\\..\\victim.bin"));
  EXPECT_FALSE(existsNative(edit + "/..\\..\\victim.bin"));
  // The scratch folder's removal cannot name these.
  for (const std::string& folder : {edit, aside}) {
    for (const char* name : {"/..\\..\\victim.bin", "/..\\..\\victim.tmp"}) ::unlink((folder + name).c_str());
  }
}

TEST_F(StorageFileOutsideInput, APipeAsTheHistoryDoesNotHoldTheStoreAndIsKeptAside) {
  ASSERT_EQ(::mkfifo((edit + "/history.bin").c_str(), 0600), 0);
  EXPECT_TRUE(os::testsupport::runsWithoutWaitingOnPipe(edit + "/history.bin", [&] { disk.open(); }))
      << "the store waited on the pipe";
  EXPECT_EQ(disk.lastId(), Lines{"LastId 2"}) << "a fresh note";
  EXPECT_TRUE(existsNative(edit + ".LoadingError20240102.030405/history.bin"));
}

TEST_F(StorageFileOutsideInput, ALinkToADeviceInABrokenWorkspaceIsNotPackedIntoTheArchive) {
  ASSERT_EQ(::symlink("/dev/zero", (edit + "/3.object.bin").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (edit + "/4.object.bin.tmp").c_str()), 0);
  breakHistory();
  Ptr<StorageFile> store = disk.open();
  EXPECT_EQ(disk.lastId(), Lines{"LastId 2"}) << "a fresh note";
  std::vector<os::FolderEntry> archives;
  ASSERT_EQ(files.list(temp / "Documents\\Quillora3", archives), 0u);
  ASSERT_EQ(archives.size(), 1u);
  EXPECT_LT(archives[0].size, 1024) << "the archive holds what a device gave";
  EXPECT_TRUE(existsNative(edit + ".LoadingError20240102.030405/3.object.bin"));
}
#endif

}  // namespace
}  // namespace dataspace
}  // namespace quillora
