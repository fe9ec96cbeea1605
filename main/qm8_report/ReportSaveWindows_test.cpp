// The save stage on this machine's files under Wine: the prefix's Documents and Desktop,
// a viewer folder beside this program, the configuration tool's logs with and without
// the archive attribute. Explorer is recorded, not started. The day's archive is left as
// desktop_report.zip for Linux unzip (CMakeLists.txt).
#include "main/qm8_report/ReportSaveWindows.h"

#include <windows.h>

#include <shlobj.h>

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

// Cuts the running program's path at its last backslash, so C:\t\a.exe gives C:\t. The viewer
// folder has to be made here because windowsSaveContext takes its programFolder from the same
// module path.
std::wstring programFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path);
  return text.substr(0, text.rfind(L'\\'));
}

// A failed ASSERT inside a helper returns from the helper alone: the test is marked as failed but
// runs on with the file missing. The text ends at its first NUL, so this suits text contents only.
void put(const std::wstring& path, const char* text) {
  const std::string bytes(text);
  ASSERT_EQ(os::writeWholeFile(os::nativeFileSystem(), os::wideToUtf16(path),
                               reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())),
            0u);
}

// Gives the names in the order the archive's directory holds them. A file that does not open as a
// zip gives an empty list, so the caller's comparison fails instead of the test stopping here.
std::vector<std::string> entryNames(const std::wstring& path) {
  std::vector<std::string> names;
  unzFile zip = unzOpen64(os::utf16ToAnsi(os::wideToUtf16(path)).c_str());
  if (!zip) return names;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[256] = {};
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    names.push_back(name);
  }
  unzClose(zip);
  return names;
}

TEST(ReportSaveWindows, TheDaysArchiveOnTheDesktopHoldsViewerDataAndTheNewestArchivedLog) {
  os::FileSystem& files = os::nativeFileSystem();
  const std::wstring documents = os::utf16ToWide(os::documentsFolder());
  ASSERT_FALSE(documents.empty());
  const std::wstring work = documents + L"\\Qm8StateReport";
  const std::wstring logs = documents + L"\\Parvisel\\Logs";
  const std::wstring viewer = programFolder() + L"\\Qm8StateReport";
  for (const std::wstring& folder : {work + L"\\data", logs, viewer}) {
    ASSERT_EQ(os::createDirectories(files, os::wideToUtf16(folder)), 1);
  }
  // What an earlier run left, as the report window's start empties it.
  for (const std::wstring& folder : {work + L"\\data", work, logs}) {
    // Only files are removed. The data folder inside the work folder has to survive, because the
    // next step writes cam1.png into it.
    std::vector<os::FolderEntry> entries;
    files.list(os::wideToUtf16(folder), entries);
    for (const os::FolderEntry& e : entries) {
      if (e.isFile()) files.remove(os::wideToUtf16(folder + L"\\") + e.name);
    }
  }
  put(viewer + L"\\index.html", "<html></html>");
  put(viewer + L"\\qm8view.js", "qm8_start = function() {};");
  put(work + L"\\data\\cam1.png", "png");
  put(logs + L"\\2026-12-01.txt", "old");
  put(logs + L"\\2026-12-02.txt", "newest archived");
  // A folder that matches "*.txt" and a later log of another kind are no candidates. (Wine
  // keeps the archive attribute on every file of this prefix's disk, so files without it
  // are the native test's.)
  ASSERT_EQ(os::createDirectories(files, os::wideToUtf16(logs + L"\\2026-12-09.txt")), 1);
  put(logs + L"\\2026-12-10.log", "not a text log");
  const std::vector<CString> archived = archivedTextFiles(CString((logs + L"\\").c_str()));
  std::vector<std::string> archivedNames;
  for (const CString& n : archived) archivedNames.push_back(n.toUtf8());
  // FindFirstFileW promises no order of names, so both sides are compared sorted.
  std::sort(archivedNames.begin(), archivedNames.end());
  EXPECT_EQ(archivedNames, (std::vector<std::string>{"2026-12-01.txt", "2026-12-02.txt"}));

  std::string log;
  // The lambda holds log by reference, so log is declared first and outlives the context.
  SaveContext context =
      windowsSaveContext(CString(work.c_str()), [&log](const CString& text) { log += text.toUtf8(); });
  std::vector<std::string> shell;
  // Replaced after windowsSaveContext has filled the context, so the folders, the date and the
  // attribute listing remain those of the machine and only the start of Explorer is intercepted.
  context.shellExecute = [&shell](const CString& verb, const CString& program, const CString& parameters) {
    shell.push_back(verb.toUtf8() + " " + program.toUtf8() + " " + parameters.toUtf8());
  };
  wchar_t desktop[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop), S_OK);
  // The expected name is built here without archivePath, so that the two check each other. Month
  // and day are padded to two digits: 6 December 2026 gives \Qm8StateReport2026-12-06.zip.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  wchar_t name[64];
  swprintf(name, 64, L"\\Qm8StateReport%04d-%02d-%02d.zip", now.wYear, now.wMonth, now.wDay);
  const std::wstring archive = std::wstring(desktop) + name;
  // This is plain text and no zip. Were it left in place by the save, entryNames would return an
  // empty list and the comparison below would fail.
  put(archive, "an older report of the day");

  _CMSensorData data;
  data.host = {{CString(L"primary_display"), CString(L"0")}};
  int errorFlag = 0;
  ASSERT_TRUE(saveReport(data, context, errorFlag));
  EXPECT_EQ(errorFlag, 0);
  EXPECT_EQ(log, "Save ... OK\r\nFiles in " + CString(work.c_str()).toUtf8() + "\r\nSaved as " +
                     CString(archive.c_str()).toUtf8() + "\r\n");
  EXPECT_EQ(shell, std::vector<std::string>{"open explorer /select," + CString(archive.c_str()).toUtf8()});
  // The files of the work folder itself come before those of data. Within data the expected order
  // is by character code: '2', then 'Q', then 'c'. The log of 2026-12-01 must not appear, since
  // only the greatest archived name is copied.
  EXPECT_EQ(entryNames(archive), (std::vector<std::string>{"index.html", "qm8view.js", "data/2026-12-02.txt",
                                                           "data/Qm8.dat", "data/cam1.png"}));
  // The copy goes to the current folder under a fixed name. It has to be taken now, because the
  // second save below replaces the archive and the last line deletes it.
  std::vector<uint8_t> zip;
  ASSERT_EQ(os::readWholeFile(files, os::wideToUtf16(archive), zip), 0u);
  ASSERT_EQ(os::writeWholeFile(files, os::testsupport::u16("desktop_report.zip"), zip.data(),
                               static_cast<uint32_t>(zip.size())),
            0u);

  // Without the viewer folder and the logs the save still succeeds.
  for (const wchar_t* file : {L"\\index.html", L"\\qm8view.js"}) DeleteFileW((viewer + file).c_str());
  // RemoveDirectoryW takes only an empty folder, so the viewer's two files are deleted first.
  RemoveDirectoryW(viewer.c_str());
  for (const wchar_t* file : {L"\\2026-12-01.txt", L"\\2026-12-02.txt", L"\\2026-12-10.log"}) {
    DeleteFileW((logs + file).c_str());
  }
  RemoveDirectoryW((logs + L"\\2026-12-09.txt").c_str());
  // The first save left its copies of the viewer's files and of the log in the work folder. They
  // have to go too, because the whole work folder is packed and they would turn up in the second
  // archive.
  DeleteFileW((work + L"\\index.html").c_str());
  DeleteFileW((work + L"\\qm8view.js").c_str());
  DeleteFileW((work + L"\\data\\2026-12-02.txt").c_str());
  // The same context keeps the same date, so this save replaces the archive of the first one.
  // Qm8.dat is written anew and cam1.png is still there from the start, which gives the two
  // entries expected.
  ASSERT_TRUE(saveReport(data, context, errorFlag));
  EXPECT_EQ(entryNames(archive), (std::vector<std::string>{"data/Qm8.dat", "data/cam1.png"}));
  DeleteFileW(archive.c_str());
}

}  // namespace
}  // namespace main::qm8_report
