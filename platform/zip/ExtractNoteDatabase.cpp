#include "platform/zip/ExtractNoteDatabase.h"

#include <minizip/unzip.h>

#include <memory>
#include <string>
#include <vector>

#include "os/AnsiText.h"
#include "platform/zip/ZipFileCalls.h"

namespace quillora {
namespace zip {

namespace {

constexpr uint32_t kBlockSize = 16384;

os::Utf16String u16(const char* ascii) {
  os::Utf16String out;
  for (; *ascii; ++ascii) out.push_back(static_cast<os::Utf16Char>(*ascii));
  return out;
}

// A name that joined to a folder stays inside it: free of separators and of the drive
// colon, and not made of dots and blanks alone (Windows trims ".. " to "..").
bool isBareName(const os::Utf16String& name) {
  if (name.find_first_not_of(os::Utf16String{'.', ' '}) == os::Utf16String::npos) return false;
  return name.find_first_of(os::Utf16String{'\\', '/', ':'}) == os::Utf16String::npos;
}

bool isNoteRecord(const os::Utf16String& name) {
  return name.find(u16(".document.bin")) != os::Utf16String::npos ||
         name.find(u16(".page.bin")) != os::Utf16String::npos;
}

// Deletes the plain files directly inside folder; false when one stays.
bool deleteFilesIn(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries)) return false;
  bool all = true;
  for (const os::FolderEntry& entry : entries) {
    if (entry.isFile()) all = files.remove(folder + os::Utf16String{'\\'} + entry.name) == 0 && all;
  }
  return all;
}

// Deletes the folder's files and the folder when it is then empty.
void dropFolder(os::FileSystem& files, const os::Utf16String& folder) {
  deleteFilesIn(files, folder);
  files.removeFolder(folder);
}

bool isFolder(os::FileSystem& files, const os::Utf16String& path) {
  os::PathKind kind = os::PathKind::absent;
  return files.kindOf(path, kind) == 0 && kind == os::PathKind::folder;
}

// One entry into the open file; its code.
int32_t copyEntry(unzFile zip, os::File& file) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return kEntryDataBad;
  std::vector<uint8_t> block(kBlockSize);
  int32_t code = kExtracted;
  for (;;) {
    const int n = unzReadCurrentFile(zip, block.data(), kBlockSize);
    if (n < 0) code = kEntryDataBad;
    if (n <= 0) break;
    if (file.write(block.data(), static_cast<uint32_t>(n))) {
      code = kFileNotCreated;
      break;
    }
  }
  // Closing checks the checksum of an entry read to its end.
  const int closed = unzCloseCurrentFile(zip);
  if (code == kExtracted && closed != UNZ_OK) code = kEntryDataBad;
  return code;
}

// Unpacks every entry into extract (which exists and holds no files).
int32_t unpack(unzFile zip, os::FileSystem& files, const os::Utf16String& extract, std::atomic<int32_t>* progress) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return kEntryInfoUnreadable;
  const uint64_t count = global.number_entry;
  if (count == 0) return kExtracted;
  if (unzGoToFirstFile(zip) != UNZ_OK) return kEntryInfoUnreadable;
  for (uint64_t index = 0;; ++index) {
    char raw[260] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return kEntryInfoUnreadable;
    }
    // A name that fills the buffer comes without its end: cut, and unterminated.
    if (info.size_filename >= sizeof raw) return kEntryInfoUnreadable;
    const os::Utf16String name = os::ansiToUtf16(raw);
    if (!isBareName(name)) return kUnsafeEntryName;
    std::unique_ptr<os::File> file;
    if (files.open(extract + os::Utf16String{'\\'} + name, os::FileSystem::OpenMode::create, file)) {
      return kFileNotCreated;
    }
    if (const int32_t code = copyEntry(zip, *file)) return code;
    if (file->flush()) return kFileNotCreated;
    file.reset();
    if (progress) *progress = static_cast<int32_t>(index * 100 / count);
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) return kExtracted;
    if (next != UNZ_OK) return kNextEntryUnreadable;
  }
}

int32_t countNoteRecords(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries)) return 0;
  int32_t count = 0;
  for (const os::FolderEntry& entry : entries) count += entry.isFile() && isNoteRecord(entry.name);
  return count;
}

// Puts extract in the place of docEdit, the old files set aside in held until then.
int32_t replaceNotes(os::FileSystem& files, const os::Utf16String& base, const os::Utf16String& extract,
                     const os::Utf16String& docEdit) {
  const os::Utf16String held = base + u16("\\doc_held");
  if (isFolder(files, held)) {
    // Left by a restore that stopped: without doc_edit it holds the only notes.
    if (!isFolder(files, docEdit)) {
      if (files.move(held, docEdit)) return kNotesNotReplaced;
    } else {
      dropFolder(files, held);
      if (isFolder(files, held)) return kNotesNotReplaced;
    }
  }
  const bool hadNotes = isFolder(files, docEdit);
  if (hadNotes && files.move(docEdit, held)) return kNotesNotReplaced;
  if (files.move(extract, docEdit)) {
    if (hadNotes) files.move(held, docEdit);
    return kNotesNotReplaced;
  }
  files.flushFolder(base);
  if (hadNotes) dropFolder(files, held);
  return kExtracted;
}

}  // namespace

int32_t extractNoteDatabase(os::FileSystem& files, std::atomic<int32_t>* progress, const CString& archivePath,
                            const CString& baseFolder) {
  if (progress) *progress = 0;
  os::Utf16String base = baseFolder.str();
  while (!base.empty() && base.back() == '\\') base.pop_back();
  const os::Utf16String extract = base + u16("\\extract"), docEdit = base + u16("\\doc_edit");

  os::Utf16String path = archivePath.str();
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  unzFile zip = unzOpen2_64(&path, &calls);
  if (!zip) return kArchiveUnreadable;
  const os::OsError made = files.makeFolder(extract);
  int32_t code = kExtracted;
  if ((made && made != os::kErrorAlreadyExists) || !isFolder(files, extract) || !deleteFilesIn(files, extract)) {
    code = kFileNotCreated;
  } else {
    code = unpack(zip, files, extract, progress);
  }
  unzClose(zip);
  if (code == kExtracted && countNoteRecords(files, extract) < 2) code = kNotNotes;
  if (code == kExtracted) code = replaceNotes(files, base, extract, docEdit);
  if (code != kExtracted) {
    files.removeFolder(extract);  // only when empty: what was unpacked stays for a look
    return code;
  }
  deleteFilesIn(files, base + u16("\\doc_brief"));
  if (progress) *progress = 100;
  return kExtracted;
}

}  // namespace zip
}  // namespace quillora
