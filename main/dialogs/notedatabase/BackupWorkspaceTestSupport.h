// The 1,000-page workspace the backup's timings pack: 1,000 pages of 10 pen strokes each
// (about 11,000 record files), written once by a real disk store as an editor's edits
// reach it and kept for later runs; and the yardsticks, a plain minizip zip of the same
// files at the same level without reading it back, and a plain unzip of an archive.
// Benchmark code only.
#pragma once

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dataspace/StorageFileTestSupport.h"

namespace main {
namespace dialogs {
namespace testsupport {

// 1,000 pages; the brief run of the test suite sets QUILLORA_BACKUP_BENCH_PAGES lower.
inline int benchPages() {
  const char* pages = std::getenv("QUILLORA_BACKUP_BENCH_PAGES");
  const int n = pages ? std::atoi(pages) : 0;
  return n > 0 ? n : 1000;
}
constexpr int kStrokesPerPage = 10;
constexpr size_t kStrokeBytes = 1600;

// The workspace "W" under root, made when root holds no finished one; its doc_edit
// folder.
inline std::filesystem::path benchWorkspace(const std::filesystem::path& root) {
  const std::filesystem::path edit = root / "W" / "doc_edit";
  if (std::filesystem::exists(root / "made")) return edit;
  std::filesystem::remove_all(root / "W");
  std::filesystem::create_directories(root / "W");
  std::filesystem::create_directories(root / "D");
  quillora::dataspace::testsupport::DiskWorkspace workspace(quillora::os::nativeFileSystem(), (root / "W").string(),
                                                            (root / "D").string());
  {
    quillora::Ptr<quillora::dataspace::StorageFile> store = workspace.open();
    namespace ds = quillora::dataspace::testsupport;
    // Strokes of a few hundred points whose bytes deflate as point data does, not as runs.
    uint32_t seed = 12345;
    const auto points = [&seed] {
      ds::ByteVector bytes(kStrokeBytes);
      for (uint8_t& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>((seed >> 16) & 0x3F);
      }
      return bytes;
    };
    // Past the store's first version (1) and page (2); each edit is a new version, as an
    // editor makes it.
    int64_t next = 3;
    std::vector<int64_t> pages;
    for (int p = 0; p < benchPages(); ++p) {
      std::vector<int64_t> strokes;
      for (int s = 0; s < kStrokesPerPage; ++s) {
        strokes.push_back(next);
        workspace.send(*store, ds::objectRecord(ds::kPenKind, next++, {}, points()));
      }
      pages.push_back(next++);
      workspace.send(*store, ds::pageRecord(pages.back(), strokes));
      workspace.send(*store, ds::documentRecord(next++, pages));
    }
  }
  std::ofstream(root / "made") << "made";
  return edit;
}

// The names of the plain files in folder, in the order the folder lists them.
inline std::vector<std::string> fileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

// The plain yardstick: every file of folder (ending in the separator) into a new zip,
// deflated at the default level, nothing read back. Whether it was written.
inline bool plainZip(const std::string& folderUtf8, const std::vector<std::string>& names, const std::string& archive) {
  zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  std::vector<char> buffer(16384);
  bool ok = true;
  for (const std::string& name : names) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK) {
      ok = false;
      break;
    }
    FILE* in = std::fopen((folderUtf8 + name).c_str(), "rb");
    if (in) {
      size_t n;
      while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(n));
      }
      std::fclose(in);
    }
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The plain unzip: every entry of the archive into folder (ending in the separator).
inline bool plainUnzip(const std::string& archive, const std::string& folderUtf8) {
  unzFile zip = unzOpen64(archive.c_str());
  if (!zip) return false;
  std::vector<char> buffer(16384);
  bool ok = true;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK && ok; more = unzGoToNextFile(zip)) {
    char name[260];
    unz_file_info info;
    ok = unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
         unzOpenCurrentFile(zip) == UNZ_OK;
    FILE* out = ok ? std::fopen((folderUtf8 + name).c_str(), "wb") : nullptr;
    int n;
    while (out && (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out);
    }
    if (out) std::fclose(out);
    ok = ok && out && unzCloseCurrentFile(zip) == UNZ_OK;
  }
  unzClose(zip);
  return ok;
}

}  // namespace testsupport
}  // namespace dialogs
}  // namespace main
