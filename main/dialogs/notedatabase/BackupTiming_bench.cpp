// The backup's timings as a Windows program, run by hand under Wine (the user's figure is
// the Windows one): the 1,000-page workspace of Backup_bench (made once in the temporary
// folder), then one run each of the plain minizip zip, a read of every file alone, the
// verified backup (verifiedZipFolder; and zipFolder with zipHoldsFolder beside it), the
// plain unzip and the restore (extractNoteDatabase), in seconds.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "main/dialogs/notedatabase/BackupWorkspaceTestSupport.h"
#include "os/WholeFile.h"
#include "platform/zip/ExtractNoteDatabase.h"
#include "platform/zip/ZipFolder.h"

namespace {

using main::dialogs::testsupport::benchWorkspace;

double seconds(const std::function<bool()>& work, bool& ok) {
  const auto begin = std::chrono::steady_clock::now();
  ok = work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

CString native(const std::filesystem::path& path) { return CString(path.wstring().c_str()); }

}  // namespace

// Called by the program's main (BackupTimingMain_bench.cpp), which cannot see namespace
// main beside it.
extern "C" int quilloraBackupTiming() {
  namespace zip = quillora::zip;
  quillora::os::FileSystem& files = quillora::os::nativeFileSystem();
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      ("quillora-backup-timing-" + std::to_string(main::dialogs::testsupport::benchPages()));
  bool ok = false;
  const double make = seconds([&] { return !benchWorkspace(root / "").empty(); }, ok);
  const std::filesystem::path edit = root / "W" / "doc_edit";
  const std::vector<std::string> names = main::dialogs::testsupport::fileNames(edit);
  std::printf("workspace: %zu files (%.1f s to make or find)\n", names.size(), make);

  const double plain = seconds(
      [&] { return main::dialogs::testsupport::plainZip(edit.string() + "\\", names, (root / "plain.zip").string()); },
      ok);
  std::printf("plain zip:       %7.2f s%s\n", plain, ok ? "" : " FAILED");
  const CString folder = native(edit) + CString(L"\\");
  const CString archive = native(root / "backup.quillora3");
  // Where a backup's time goes: the files read alone, then the packing and the reading back.
  bool readOk = true;
  const double reading = seconds(
      [&] {
        for (const std::string& name : names) {
          std::vector<uint8_t> bytes;
          readOk = quillora::os::readWholeFile(files, (folder + CString(name.c_str())).str(), bytes) == 0 && readOk;
        }
        return readOk;
      },
      ok);
  std::printf("files read:      %7.2f s%s\n", reading, ok ? "" : " FAILED");
  double packing = 0, checking = 0;
  const double backup = seconds(
      [&] {
        std::atomic<int32_t> progress{0};
        return zip::verifiedZipFolder(files, folder, archive, &progress) == 1;
      },
      ok);
  std::printf("verified backup: %7.2f s%s (%.2f x the plain zip)\n", backup, ok ? "" : " FAILED", backup / plain);
  // The same with the read-back of every file that the 32855 guard uses, for comparison.
  const double older = seconds(
      [&] {
        std::atomic<int32_t> progress{0};
        bool packed = false, held = false;
        packing = seconds([&] { return zip::zipFolder(files, folder, archive, &progress) == 1; }, packed);
        checking = seconds([&] { return zip::zipHoldsFolder(files, archive, folder); }, held);
        return packed && held;
      },
      ok);
  std::printf("zip, then files compared: %7.2f s%s (packing %.2f s, comparing %.2f s)\n", older, ok ? "" : " FAILED",
              packing, checking);

  std::filesystem::remove_all(root / "unzipped");
  std::filesystem::create_directories(root / "unzipped");
  const double unzip = seconds(
      [&] {
        return main::dialogs::testsupport::plainUnzip((root / "backup.quillora3").string(),
                                                      (root / "unzipped").string() + "\\");
      },
      ok);
  std::printf("plain unzip:     %7.2f s%s\n", unzip, ok ? "" : " FAILED");
  std::filesystem::create_directories(root / "R" / "doc_edit");
  const double restore = seconds(
      [&] {
        std::atomic<int32_t> progress{0};
        return zip::extractNoteDatabase(files, &progress, archive, native(root / "R")) == 0;
      },
      ok);
  std::printf("restore:         %7.2f s%s (%.2f x the unzip)\n", restore, ok ? "" : " FAILED", restore / unzip);
  return 0;
}
