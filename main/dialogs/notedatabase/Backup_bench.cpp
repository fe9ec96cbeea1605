// The backup and restore of a 1,000-page workspace (about 11,000 record files written by
// a real disk store, kept between runs in the temporary folder): verifiedZipFolder, which
// reads the archive back before it takes its place, beside a plain minizip zip of the same files at the same
// level without it; and extractNoteDatabase of that archive beside a plain unzip.
// Goals: the verified backup at most 2.5 times the plain zip, the restore at most twice
// the unzip.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "main/dialogs/notedatabase/BackupWorkspaceTestSupport.h"
#include "platform/zip/ExtractNoteDatabase.h"
#include "platform/zip/ZipFolder.h"

namespace main {
namespace dialogs {
namespace {

// glibc gives freed memory back at every trim: with one deflate state made and freed per
// entry, the figures would measure brk, not the backup.
const bool kHeapKept = mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024) == 1;

// A folder per page count: the workspace made once is found again by the next run.
std::filesystem::path root() {
  return std::filesystem::temp_directory_path() / ("quillora-backup-bench-" + std::to_string(testsupport::benchPages()));
}

CString native(const std::filesystem::path& path) { return CString(path.string().c_str()); }

void BM_PlainZip(benchmark::State& state) {
  const std::filesystem::path edit = testsupport::benchWorkspace(root() / "");
  const std::vector<std::string> names = testsupport::fileNames(edit);
  for (auto _ : state) {
    if (!testsupport::plainZip(edit.string() + "/", names, (root() / "plain.zip").string())) {
      state.SkipWithError("plain zip failed");
    }
  }
  state.counters["files"] = static_cast<double>(names.size());
}

void BM_VerifiedBackup(benchmark::State& state) {
  const std::filesystem::path edit = testsupport::benchWorkspace(root() / "");
  const CString folder = native(edit) + CString("/");
  for (auto _ : state) {
    std::atomic<int32_t> progress{0};
    const bool whole = quillora::zip::verifiedZipFolder(quillora::os::nativeFileSystem(), folder,
                                                        native(root() / "backup.quillora3"), &progress) == 1;
    if (!whole) state.SkipWithError("backup failed");
  }
  state.counters["heap kept"] = kHeapKept ? 1 : 0;
}

void BM_PlainUnzip(benchmark::State& state) {
  const std::filesystem::path edit = testsupport::benchWorkspace(root() / "");
  const std::filesystem::path archive = root() / "restore.quillora3";
  if (!std::filesystem::exists(archive)) {
    quillora::zip::zipFolder(quillora::os::nativeFileSystem(), native(edit) + CString("/"), native(archive), nullptr);
  }
  const std::filesystem::path out = root() / "unzipped";
  for (auto _ : state) {
    std::filesystem::create_directories(out);
    if (!testsupport::plainUnzip(archive.string(), out.string() + "/")) state.SkipWithError("unzip failed");
  }
}

void BM_Restore(benchmark::State& state) {
  const std::filesystem::path edit = testsupport::benchWorkspace(root() / "");
  const std::filesystem::path archive = root() / "restore.quillora3";
  if (!std::filesystem::exists(archive)) {
    quillora::zip::zipFolder(quillora::os::nativeFileSystem(), native(edit) + CString("/"), native(archive), nullptr);
  }
  // A workspace of its own: the restore replaces its notes each time.
  const std::filesystem::path base = root() / "R";
  std::filesystem::create_directories(base / "doc_edit");
  for (auto _ : state) {
    std::atomic<int32_t> progress{0};
    if (quillora::zip::extractNoteDatabase(quillora::os::nativeFileSystem(), &progress, native(archive),
                                           native(base)) != 0) {
      state.SkipWithError("restore failed");
    }
  }
}

BENCHMARK(BM_PlainZip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerifiedBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainUnzip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace dialogs
}  // namespace main
