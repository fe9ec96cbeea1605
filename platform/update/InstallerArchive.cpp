/*
 * Unpacks the first acceptable .exe or .msi of a zip archive into a folder and returns the written
 * path. minizip does the reading, through file calls that go to the given FileSystem.
 * extractInstaller walks the entries until isInstallerEntry accepts a stored name, then streams
 * that entry in blocks to a file named by the base name alone. An empty path stands for a failure
 * as well as for an archive without a match.
 */
#include "platform/update/InstallerArchive.h"

#include <minizip/unzip.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"
#include "platform/update/UpdateNames.h"
#include "platform/zip/ZipFileCalls.h"

namespace quillora::update {

namespace {

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() > 4 && text.substr(text.size() - end.size()) == end;
}

// Expects a base name: '/' and '\' would pass here, but entryBaseName has already cut them off.
// Bytes above 0x7F are refused whether char is signed (they compare below the blank) or unsigned
// (above '~').
bool isPlainName(std::string_view name) {
  if (name.empty() || name.front() == '.' || name.size() > 200) return false;
  for (const char c : name) {
    if (c <= ' ' || c > '~' || c == ':') return false;
  }
  return true;
}

}  // namespace

bool isInstallerEntry(std::string_view stored) {
  // The ending is tested on the whole stored name, the rest on its base: "a/.exe" has the ending,
  // but its base ".exe" starts with a dot and is refused.
  return (endsWith(stored, ".exe") || endsWith(stored, ".msi")) && isPlainName(entryBaseName(stored));
}

os::Utf16String extractInstaller(os::FileSystem& files, const os::Utf16String& folder, const os::Utf16String& archive) {
  os::Utf16String path = archive;

  zip::Context context{&files};
  zlib_filefunc64_def calls = zip::callsOn(context);
  unzFile zip = unzOpen2_64(&path, &calls);
  if (!zip) return {};
  // Declared after context, path and calls, so it runs unzClose before they are destroyed.
  std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);

  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return {};
  std::string taken;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    char name[512];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
      logError(QX_HERE, "Manager", "could not read patch-file info");
      return {};
    }
    // minizip terminates the name only when it fits; a longer one fills the buffer
    // unterminated, and no installer of ours has such a name.
    if (info.size_filename >= sizeof name) {
      logError(QX_HERE, "Manager", "installer archive entry name of %u bytes refused",
               static_cast<unsigned>(info.size_filename));
      return {};
    }
    // Built with the stored length, so a zero byte inside the name stays visible to isPlainName,
    // which refuses it.
    const std::string_view stored(name, info.size_filename);
    if (isInstallerEntry(stored)) {
      taken = std::string(entryBaseName(stored));
      break;
    }
    if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
      logError(QX_HERE, "Manager", "cound not read next patch-file");
      return {};
    }
  }
  if (taken.empty() || unzOpenCurrentFile(zip) != UNZ_OK) return {};

  const os::Utf16String target = folder + os::utf8ToUtf16(taken);
  std::unique_ptr<os::File> out;
  if (files.open(target, os::FileSystem::OpenMode::create, out)) {
    logError(QX_HERE, "Manager", "could not create tmp file to patch");
    unzCloseCurrentFile(zip);
    return {};
  }
  std::vector<uint8_t> block(16384);
  bool ok = true;
  for (;;) {
    const int n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
    if (n == 0) break;
    if (n < 0) {
      logError(QX_HERE, "Manager", "error %d on upgrade-file", n);
      ok = false;
      break;
    }
    if (out->write(block.data(), static_cast<uint32_t>(n))) {
      ok = false;
      break;
    }
  }
  // Closing checks the entry's CRC once it was read to its end.
  ok = unzCloseCurrentFile(zip) == UNZ_OK && ok && out->flush() == 0;
  // Given up before remove, so this function no longer holds the partly written file open.
  out.reset();
  if (!ok) {
    files.remove(target);
    return {};
  }
  return target;
}

}  // namespace quillora::update
