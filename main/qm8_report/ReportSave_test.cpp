// The save stage on real files in a scratch folder (its archive is left as report.zip
// for Linux unzip), and in memory where a disk must fail.
#include "main/qm8_report/ReportSave.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "os/AnsiText.h"
#include "os/CreateDirectories.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"

namespace main::qm8_report {
namespace {

namespace os = quillora::os;
using os::testsupport::MemoryFileSystem;
using os::testsupport::TempFolder;
using os::testsupport::u16;

// Test paths are written with backslashes on every system. Outside Windows they are turned into
// slashes before minizip opens the file by its native name. An archive that does not open gives an
// empty list.
std::vector<std::string> entryNames(const os::Utf16String& path) {
  std::string native = os::utf16ToAnsi(path);
#ifndef _WIN32
  std::replace(native.begin(), native.end(), '\\', '/');
#endif
  std::vector<std::string> names;
  unzFile zip = unzOpen64(native.c_str());
  if (!zip) return names;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[256] = {};
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.push_back(name);
  }
  unzClose(zip);
  return names;
}

// What the stage told the window and the shell.
struct Witness {
  std::string log;
  std::vector<std::string> shell;
  std::vector<std::string> archivedLogs;  // what the attribute listing answers
  // The folder last asked for, kept so that a test can check its exact spelling.
  std::string listedFolder;
};

// Lays out documents, program and desktop below root. The callbacks keep a reference to witness,
// so it must outlive the context and may still be changed after the context is made. The fixed
// date makes the archive's name predictable: Qm8StateReport2026-12-06.zip.
SaveContext contextOn(os::FileSystem& files, const os::Utf16String& root, Witness& witness) {
  SaveContext c;
  c.files = &files;
  const CString base(root);
  c.workFolder = base + CString("\\Documents\\Qm8StateReport");
  c.programFolder = base + CString("\\Program");
  c.documentsFolder = base + CString("\\Documents");
  c.desktopFolder = base + CString("\\Desktop");
  c.today = os::LocalTime{2026, 12, 6, 10, 0, 0};
  // Answers with the names set in the witness and never looks at the files. A test can thus leave
  // out a file that exists, or name one that does not.
  c.archivedTextFiles = [&witness](const CString& folder) {
    witness.listedFolder = folder.toUtf8();
    std::vector<CString> names;
    for (const std::string& n : witness.archivedLogs) names.push_back(CString(n.c_str()));
    return names;
  };
  c.shellExecute = [&witness](const CString& verb, const CString& program, const CString& parameters) {
    witness.shell.push_back(verb.toUtf8() + " " + program.toUtf8() + " " + parameters.toUtf8());
  };
  c.appendLog = [&witness](const CString& text) { witness.log += text.toUtf8(); };
  return c;
}

_CMSensorData someData() {
  _CMSensorData data;
  data.model = CString("3200");
  data.host = {{CString("primary_display"), CString("0")}};
  return data;
}

// Runs the whole stage on real files. The images folder below the viewer's folder checks that only
// files directly inside it are copied, and the second log checks that the attribute listing, not
// the folder's content, chooses the log.
TEST(ReportSave, PacksDataViewerAndNewestToolLogIntoTheDaysArchiveAndShowsIt) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  os::FileSystem& files = os::nativeFileSystem();
  for (const char* folder :
       {"Documents\\Qm8StateReport\\data", "Documents\\Parvisel\\Logs", "Desktop", "Program\\Qm8StateReport\\images"}) {
    ASSERT_EQ(os::createDirectories(files, temp / folder), 1);
  }
  const std::vector<uint8_t> bytes{'x', 'y'};
  for (const char* file : {"Documents\\Qm8StateReport\\data\\cam1.png", "Program\\Qm8StateReport\\index.html",
                           "Program\\Qm8StateReport\\viewer.js", "Program\\Qm8StateReport\\images\\not-copied.png",
                           "Documents\\Parvisel\\Logs\\2026-12-05.txt", "Documents\\Parvisel\\Logs\\2026-12-06.txt"}) {
    ASSERT_EQ(os::writeWholeFile(files, temp / file, bytes.data(), 2), 0u);
  }
  Witness witness;
  // The attribute listing decides: the later name lacks the archive attribute here.
  witness.archivedLogs = {"2026-12-05.txt"};
  const SaveContext context = contextOn(files, temp.path(), witness);
  int errorFlag = 0;
  ASSERT_TRUE(saveReport(someData(), context, errorFlag));
  EXPECT_EQ(errorFlag, 0);
  // The log names where the files went.
  EXPECT_EQ(witness.log, "Save ... OK\r\nFiles in " + os::utf16ToUtf8(temp / "Documents\\Qm8StateReport") +
                            "\r\nSaved as " + os::utf16ToUtf8(temp / "Desktop\\Qm8StateReport2026-12-06.zip") + "\r\n");
  // The folder is handed over with its trailing backslash, which archivedTextFiles on Windows
  // relies on when it appends "*.txt".
  EXPECT_EQ(witness.listedFolder, os::utf16ToUtf8(temp / "Documents\\Parvisel\\Logs\\"));
  const os::Utf16String archive = temp / "Desktop\\Qm8StateReport2026-12-06.zip";
  EXPECT_EQ(witness.shell, std::vector<std::string>{"open explorer /select," + os::utf16ToUtf8(archive)});
  // Neither images/not-copied.png nor the log of 2026-12-06 may appear. Entries of data follow
  // those of the work folder itself, with "/" between folder and name.
  EXPECT_EQ(entryNames(archive), (std::vector<std::string>{"index.html", "viewer.js", "data/2026-12-05.txt",
                                                           "data/Qm8.dat", "data/cam1.png"}));
  std::vector<uint8_t> zip;
  // Copied out before the second save replaces the archive, so report.zip holds the five entries
  // checked above.
  ASSERT_EQ(os::readWholeFile(files, archive, zip), 0u);
  ASSERT_EQ(os::writeWholeFile(files, u16("report.zip"), zip.data(), static_cast<uint32_t>(zip.size())), 0u);

  // The same day again: the archive of the day is replaced, here by one with a new file.
  ASSERT_EQ(os::writeWholeFile(files, temp / "Documents\\Qm8StateReport\\data\\cam2.png", bytes.data(), 2), 0u);
  ASSERT_TRUE(saveReport(someData(), context, errorFlag));
  // The five entries of the first archive plus data/cam2.png. The files copied by the first save
  // are overwritten in the work folder and so are not counted twice.
  EXPECT_EQ(entryNames(archive).size(), 6u);
  // Each successful save shows its archive, so the second one adds a second call.
  EXPECT_EQ(witness.shell.size(), 2u);
}

TEST(ReportSave, NewestToolLogIsTheGreatestNameByCodeUnitsOrTheFolderWhenThereIsNone) {
  MemoryFileSystem files;
  Witness witness;
  const SaveContext context = contextOn(files, u16("R"), witness);
  // The witness names no logs yet, so the folder comes back alone, with its trailing backslash.
  EXPECT_EQ(newestConfigLog(context).toUtf8(), "R\\Documents\\Parvisel\\Logs\\");
  // By code unit 'B' (0x42) < 'Z' (0x5A) < 'a' (0x61) < 'b' (0x62), so b.txt wins. A comparison
  // that ignores case would pick Z9.txt instead.
  witness.archivedLogs = {"B.txt", "b.txt", "a.txt", "Z9.txt"};
  EXPECT_EQ(newestConfigLog(context).toUtf8(), "R\\Documents\\Parvisel\\Logs\\b.txt");
}

// A disk where one file does not open for reading.
class OneUnreadable : public MemoryFileSystem {
 public:
  // The full path with backslashes, compared exactly, including case.
  std::string unreadable;
  // Only opening for reading is refused. Other modes reach the memory files, so a test can still
  // write the file it has made unreadable.
  os::OsError open(os::Utf16View path, OpenMode mode, std::unique_ptr<os::File>& out) override {
    if (mode == OpenMode::read && os::utf16ToAnsi(os::Utf16String(path)) == unreadable) return os::kErrorAccessDenied;
    return MemoryFileSystem::open(path, mode, out);
  }
};

// Each case starts from a complete set of folders with an older archive, breaks one thing and runs
// the whole stage. The log text tells the two failing steps apart: "Save Data" when the data file
// cannot be written, "Save" when the archive cannot be made.
TEST(ReportSave, FailuresKeepTheOlderArchiveAndStartNoExplorer) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and get the file layer
    // as their argument.
    void (*prepare)(OneUnreadable&);
    bool saved;
    const char* log;
  };
  const Case kCases[] = {
      {"no viewer folder and no tool log", [](OneUnreadable&) {}, true,
       "Save ... OK\r\nFiles in R\\Documents\\Qm8StateReport\r\nSaved as R\\Desktop\\Qm8StateReport2026-12-06.zip\r\n"},
      {"a data file that cannot be read",
       [](OneUnreadable& f) { f.unreadable = "R\\Documents\\Qm8StateReport\\data\\cam1.png"; }, false,
       "Save ... FAIL\r\n"},
      {"a data folder that is missing", [](OneUnreadable& f) { f.erase("R\\Documents\\Qm8StateReport\\data"); }, false,
       "Save Data ... FAIL\r\n"},
      {"a desktop that takes no file", [](OneUnreadable& f) { f.erase("R\\Desktop"); }, false, "Save ... FAIL\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OneUnreadable files;
    for (const char* folder :
         {"R", "R\\Documents", "R\\Documents\\Qm8StateReport", "R\\Documents\\Qm8StateReport\\data", "R\\Desktop"}) {
      files.putFolder(folder);
    }
    files.put("R\\Documents\\Qm8StateReport\\data\\cam1.png", {1, 2});
    files.put("R\\Desktop\\Qm8StateReport2026-12-06.zip", {'o', 'l', 'd'});
    // Runs after the folders and files are in place, since it works by taking some of them away.
    c.prepare(files);
    Witness witness;
    // The listing names a log that is not on the disk. The first case still expects success, so a
    // log that cannot be copied must not fail the save.
    witness.archivedLogs = {"missing.txt"};
    // Starts at 0 for each case, so that a failure in one case cannot carry over into the next.
    int errorFlag = 0;
    EXPECT_EQ(saveReport(someData(), contextOn(files, u16("R"), witness), errorFlag), c.saved);
    EXPECT_EQ(errorFlag, c.saved ? 0 : 1);
    EXPECT_EQ(witness.log, c.log);
    EXPECT_EQ(witness.shell.size(), c.saved ? 1u : 0u);
    // With the desktop itself erased there is no older archive left to compare.
    if (!c.saved && files.has("R\\Desktop")) {
      EXPECT_EQ(files.content("R\\Desktop\\Qm8StateReport2026-12-06.zip"), (std::vector<uint8_t>{'o', 'l', 'd'}));
      // The older archive must be the only file, so a failed save may not leave a partly written
      // one beside it.
      EXPECT_EQ(files.filesIn("R\\Desktop"), std::vector<std::string>{"Qm8StateReport2026-12-06.zip"});
    }
  }
}

}  // namespace
}  // namespace main::qm8_report
