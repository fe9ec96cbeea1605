/*
 * Finds the build number held in a downloaded program or archive by reading the version resource
 * of the programs themselves. The file name picks the route: a ".zip" is walked entry by entry,
 * and an ".exe" is read whole. Both routes end in buildOf, and failures along the way come out as
 * 0.
 */
#include "platform/update/DownloadVersion.h"

#include <minizip/unzip.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "os/WholeFile.h"
#include "platform/update/InstallerArchive.h"
#include "platform/update/ProgramVersion.h"
#include "platform/zip/ZipFileCalls.h"

namespace quillora::update {

namespace {

// Larger than any installer of ours; an entry that says or holds more is not read into
// memory.
constexpr uint64_t kLargestProgram = 256ull << 20;

// Folds the letters of text but not those of end, so end must be given in lower case.
bool endsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    char c = text[text.size() - end.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != end[i]) return false;
  }
  return true;
}

int32_t buildOf(const std::vector<uint8_t>& bytes) {
  ProgramVersion version;
  return readProgramVersion(bytes.data(), bytes.size(), version) ? version.build() : 0;
}

// The current entry's bytes, read whole (its CRC checked); false when it cannot be.
bool readEntry(unzFile zip, uint64_t size, std::vector<uint8_t>& bytes) {
  // The size stated by the archive is tested first, so an entry that admits to being too large is
  // not even opened.
  if (size > kLargestProgram || unzOpenCurrentFile(zip) != UNZ_OK) return false;
  bytes.clear();
  std::vector<uint8_t> block(65536);
  bool ok = true;
  try {
    for (;;) {
      const int n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
      // Zero is the regular end of the entry, and a negative count is a read or unpacking error.
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // The stated size is merely a claim, so the bytes that really come out are counted against
      // the same limit.
      if (bytes.size() + static_cast<size_t>(n) > kLargestProgram) {
        ok = false;
        break;
      }
      bytes.insert(bytes.end(), block.begin(), block.begin() + n);
    }
  } catch (const std::bad_alloc&) {
    ok = false;  // a 32-bit board without room for it
  }
  // The close comes first in the condition so that it runs after a failed read too; it is also
  // where minizip reports a CRC mismatch.
  return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

int32_t buildInsideArchive(os::FileSystem& files, const os::Utf16String& path, bool patch) {
  os::Utf16String name = path;
  zip::Context context{&files};
  zlib_filefunc64_def calls = zip::callsOn(context);
  unzFile zip = unzOpen2_64(&name, &calls);
  if (!zip) return 0;
  // Closes the archive on each return below; context is declared earlier and so outlives the
  // handle.
  std::unique_ptr<void, int (*)(unzFile)> closer(zip, unzClose);
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return 0;
  int32_t build = 0;
  std::vector<uint8_t> bytes;
  for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
    char stored[512];
    unz_file_info64 info{};
    // A name of 512 bytes or more does not fit in stored with its terminator, and the whole
    // archive then yields 0.
    if (unzGetCurrentFileInfo64(zip, &info, stored, sizeof stored, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof stored) {
      return 0;
    }
    const std::string_view entry(stored, info.size_filename);
    // The first installer entry decides alone; if it is not an ".exe" or cannot be read, later
    // entries are not tried.
    if (!patch && isInstallerEntry(entry)) {
      return endsWithNoCase(entry, ".exe") && readEntry(zip, info.uncompressed_size, bytes) ? buildOf(bytes) : 0;
    }
    if (patch && (endsWithNoCase(entry, ".exe") || endsWithNoCase(entry, ".dll"))) {
      if (!readEntry(zip, info.uncompressed_size, bytes)) return 0;
      const int32_t inside = buildOf(bytes);
      // Programs with builds 345 and 345 give 345, while 345 and 346 give 0, as does one program
      // without a version.
      if (inside == 0 || (build != 0 && inside != build)) return 0;
      build = inside;
    }
    // Guarded because stepping past the last entry returns an end-of-list code, which would look
    // like a failure.
    if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) return 0;
  }
  return build;
}

}  // namespace

int32_t buildInside(os::FileSystem& files, const os::Utf16String& path, bool patch) {
  const std::string name = os::utf16ToUtf8(path);
  if (endsWithNoCase(name, ".zip")) return buildInsideArchive(files, path, patch);
  // A patch has to be an archive, so a lone ".exe" counts for installers alone.
  if (patch || !endsWithNoCase(name, ".exe")) return 0;
  std::vector<uint8_t> bytes;
  if (os::readWholeFile(files, path, bytes)) return 0;
  return buildOf(bytes);
}

}  // namespace quillora::update
