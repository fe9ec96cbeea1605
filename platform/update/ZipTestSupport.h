// Zip archives for the update tests (patches, installer archives), written through
// minizip as the update server's are.
#pragma once

#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform/zip/ZipFileCalls.h"

namespace quillora::update::testsupport {

// A zip archive at path with the given entries; its bytes.
inline std::string makeZip(const os::Utf16String& path,
                           const std::vector<std::pair<std::string, std::string>>& entries) {
  os::Utf16String name = path;
  zip::Context context{&os::nativeFileSystem()};
  zlib_filefunc64_def calls = zip::callsOn(context);
  zipFile zip = zipOpen2_64(&name, APPEND_STATUS_CREATE, nullptr, &calls);
  for (const auto& [entry, data] : entries) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::vector<uint8_t> bytes;
  os::readWholeFile(os::nativeFileSystem(), path, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The bytes of a zip archive with the given entries, made in a scratch folder.
inline std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  os::testsupport::TempFolder scratch;
  return makeZip(scratch.path() + os::testsupport::u16("\\made.zip"), entries);
}

}  // namespace quillora::update::testsupport
