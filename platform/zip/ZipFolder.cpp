#include "platform/zip/ZipFolder.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/AnsiText.h"
#include "os/WholeFile.h"
#include "platform/zip/ZipFileCalls.h"

namespace quillora {
namespace zip {

namespace {

constexpr uint32_t kBlockSize = 16384;
// The longest entry name read back; longer names are not the folder's files.
constexpr size_t kNameLimit = 1024;

// The plain files of folder (ending with a backslash). A name with a separator in it
// (possible natively) would name another file once joined to the folder, and what is
// not a plain file (a link, a pipe, a device) may never end: both are left out.
std::vector<os::FolderEntry> filesIn(os::FileSystem& files, const os::Utf16String& folder, bool& listed) {
  std::vector<os::FolderEntry> entries, out;
  listed = files.list(folder, entries) == 0;
  for (os::FolderEntry& entry : entries) {
    const bool separated = entry.name.find_first_of(os::Utf16String{'\\', '/'}) != os::Utf16String::npos;
    if (entry.isFile() && !separated) out.push_back(std::move(entry));
  }
  return out;
}

os::Utf16String withBackslash(const CString& folder) {
  os::Utf16String path = folder.str();
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

// The deflate stream of a whole archive, prepared again for each entry: zlib's state made
// and freed per entry (what minizip does) costs more than packing a small record, on
// Windows' heap most of all. Raw deflate at the default level, window 15, memory level 8:
// what minizip writes itself.
class EntryDeflater {
 public:
  EntryDeflater() {
    ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~EntryDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  EntryDeflater(const EntryDeflater&) = delete;
  EntryDeflater& operator=(const EntryDeflater&) = delete;

  bool ready() const { return ready_; }
  void startEntry() { deflateReset(&stream_); }
  // A block for the bytes read from a file, kept for the whole archive.
  uint8_t* inBlock() { return in_; }
  // Deflates the bytes into the open raw entry, all that is left at finish; false when
  // the archive could not be written.
  bool put(zipFile zip, const uint8_t* data, uint32_t size, bool finish, const Context& context) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = size;
    for (;;) {
      stream_.next_out = out_;
      stream_.avail_out = sizeof out_;
      const int result = deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH);
      if (result == Z_STREAM_ERROR) return false;
      const uint32_t produced = static_cast<uint32_t>(sizeof out_ - stream_.avail_out);
      if (produced && (zipWriteInFileInZip(zip, out_, produced) != ZIP_OK || context.writeFailed)) return false;
      if (finish ? result == Z_STREAM_END : stream_.avail_out != 0) return true;
    }
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
  uint8_t out_[kBlockSize];
  uint8_t in_[kBlockSize];
};

// What was packed of one file: its entry's name, and the length and checksum of the bytes
// read; whole when the file was read to its end at the length it was listed with.
struct PackedFile {
  std::string name;
  uint64_t size = 0;
  uLong crc = 0;
  bool whole = false;
  bool unread = false;  // the file could not be opened, or a read failed
};

// Deflates at most size bytes of the file (its size when it was listed) into the open raw
// entry and closes it with the length and checksum of what was read; a file that cannot
// be read gives an empty entry. toEnd: reads on past size to see the file end there.
// False when the archive could not be written.
bool packInto(zipFile zip, EntryDeflater& deflater, os::FileSystem& files, const os::Utf16String& path, int64_t size,
              bool toEnd, const Context& context, PackedFile& packed) {
  deflater.startEntry();
  uLong crc = crc32(0, nullptr, 0);
  uint64_t total = 0;
  bool ended = false;
  std::unique_ptr<os::File> file;
  packed.unread = files.open(path, os::FileSystem::OpenMode::read, file) != 0;
  if (!packed.unread) {
    uint8_t* block = deflater.inBlock();
    for (int64_t left = size; left > 0 || toEnd;) {
      uint32_t done = 0;
      const uint32_t want = toEnd ? kBlockSize : static_cast<uint32_t>(std::min<int64_t>(left, kBlockSize));
      if (file->read(block, want, done)) {
        packed.unread = true;
        break;
      }
      if (done == 0) {
        ended = true;
        break;
      }
      crc = crc32(crc, block, done);
      total += done;
      if (!deflater.put(zip, block, done, false, context)) return false;
      left -= done;
    }
  }
  packed.size = total;
  packed.crc = crc;
  packed.whole = ended && static_cast<int64_t>(total) == size;
  if (!deflater.put(zip, nullptr, 0, true, context)) return false;
  return zipCloseFileInZipRaw64(zip, total, crc) == ZIP_OK;
}

// A file to pack: its entry's name in the archive and where it lies.
struct Source {
  std::string name;
  os::Utf16String path;
  os::FolderEntry entry;
};

// The plain files directly inside base, each under its own name.
std::vector<Source> flatSources(os::FileSystem& files, const os::Utf16String& base, bool& listed) {
  std::vector<Source> out;
  for (os::FolderEntry& entry : filesIn(files, base, listed)) {
    std::string name = os::utf16ToAnsi(entry.name);
    os::Utf16String path = base + entry.name;
    out.push_back(Source{std::move(name), std::move(path), std::move(entry)});
  }
  return out;
}

// The plain files inside base and its folders at any depth, named by their path below
// base with "/" between the parts: the separator every zip reader takes ("\\" is a
// character of the name to unzip, which warns and fails). Links are no folders here, so
// the walk cannot go round in a circle. False when a folder could not be listed.
bool treeSources(os::FileSystem& files, const os::Utf16String& base, const std::string& prefix,
                 std::vector<Source>& out) {
  std::vector<os::FolderEntry> entries;
  if (files.list(base, entries)) return false;
  // Files first, then folders, each by name: the archive's order does not hang on the
  // order the disk lists them in.
  std::sort(entries.begin(), entries.end(), [](const os::FolderEntry& a, const os::FolderEntry& b) {
    return a.folder != b.folder ? b.folder : a.name < b.name;
  });
  for (os::FolderEntry& entry : entries) {
    const bool separated = entry.name.find_first_of(os::Utf16String{'\\', '/'}) != os::Utf16String::npos;
    if (separated || entry.other) continue;
    const std::string name = prefix + os::utf16ToAnsi(entry.name);
    if (entry.folder) {
      if (!treeSources(files, base + entry.name + os::Utf16Char('\\'), name + '/', out)) return false;
      continue;
    }
    os::Utf16String path = base + entry.name;
    out.push_back(Source{name, std::move(path), std::move(entry)});
  }
  return true;
}

// Packs the sources into a new archive at scratch; whether it was written and closed.
// Each file's entry is noted in packed, in the archive's order.
bool packFolder(os::FileSystem& files, const std::vector<Source>& entries, bool listed, const os::Utf16String& scratch,
                std::atomic<int32_t>* progress, bool toEnd, std::vector<PackedFile>& packed) {
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  os::Utf16String name = scratch;
  zipFile zip = zipOpen2_64(&name, APPEND_STATUS_CREATE, nullptr, &calls);
  if (!zip) return false;

  EntryDeflater deflater;
  bool written = listed && deflater.ready();
  const int count = static_cast<int>(entries.size());
  packed.clear();
  packed.reserve(entries.size());
  for (int i = 0; i < count && written; ++i) {
    if (progress) *progress = static_cast<int32_t>(i * 100 / count);
    const os::FolderEntry& entry = entries[i].entry;
    zip_fileinfo info{};
    if (entry.hasTime) {
      const os::LocalTime& t = entry.modified;
      // Field by field: the fields are uInt in some minizip versions and int in others.
      tm_zip& date = info.tmz_date;
      date.tm_sec = static_cast<decltype(date.tm_sec)>(t.second);
      date.tm_min = static_cast<decltype(date.tm_min)>(t.minute);
      date.tm_hour = static_cast<decltype(date.tm_hour)>(t.hour);
      date.tm_mday = static_cast<decltype(date.tm_mday)>(t.day);
      date.tm_mon = static_cast<decltype(date.tm_mon)>(t.month - 1);
      date.tm_year = static_cast<decltype(date.tm_year)>(t.year);
    }
    packed.emplace_back();
    packed.back().name = entries[i].name;
    // Raw: the entry takes the bytes deflater makes (same method, level and format).
    if (zipOpenNewFileInZip2(zip, packed.back().name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
      written = false;
      break;
    }
    written = packInto(zip, deflater, files, entries[i].path, entry.size, toEnd, context, packed.back()) &&
              !context.writeFailed;
  }
  return zipClose(zip, nullptr) == ZIP_OK && written && !context.writeFailed;
}

// Whether the archive at path holds exactly the packed files in their order, each entry
// inflated whole to the length and checksum of the bytes that were packed. One inflate
// stream serves every entry, as one deflate stream wrote them.
bool readsBackAs(os::FileSystem& files, const os::Utf16String& path, const std::vector<PackedFile>& packed) {
  if (packed.empty()) return isEmptyArchive(files, CString(path));
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  os::Utf16String name = path;
  unzFile zip = unzOpen2_64(&name, &calls);
  if (!zip) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    unzClose(zip);
    return false;
  }
  std::vector<uint8_t> in(kBlockSize), out(kBlockSize);
  unz_global_info64 global{};
  bool same = unzGetGlobalInfo64(zip, &global) == UNZ_OK && global.number_entry == packed.size();
  int more = unzGoToFirstFile(zip);
  for (size_t i = 0; same && i < packed.size(); ++i, more = unzGoToNextFile(zip)) {
    char entryName[kNameLimit + 1] = {};
    unz_file_info64 info{};
    int method = 0, level = 0;
    if (more != UNZ_OK || unzGetCurrentFileInfo64(zip, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) ||
        packed[i].name != entryName || info.crc != packed[i].crc || info.uncompressed_size != packed[i].size ||
        unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
      same = false;
      break;
    }
    inflateReset(&stream);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t total = 0;
    int result = Z_OK;
    while (same && result != Z_STREAM_END) {
      const int n = unzReadCurrentFile(zip, in.data(), static_cast<unsigned>(in.size()));
      if (n <= 0) {
        same = false;
        break;
      }
      stream.next_in = in.data();
      stream.avail_in = static_cast<uInt>(n);
      while (stream.avail_in > 0 && result != Z_STREAM_END) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
          same = false;
          break;
        }
        const uInt made = static_cast<uInt>(out.size()) - stream.avail_out;
        crc = crc32(crc, out.data(), made);
        total += made;
      }
      // Bytes after the stream's end are no part of the file.
      if (result == Z_STREAM_END && (stream.avail_in > 0 || unzReadCurrentFile(zip, in.data(), 1) != 0)) same = false;
    }
    same = unzCloseCurrentFile(zip) == UNZ_OK && same && method == Z_DEFLATED && crc == packed[i].crc &&
           total == packed[i].size;
  }
  // Nothing past the packed files.
  same = same && more == UNZ_END_OF_LIST_OF_FILE;
  inflateEnd(&stream);
  return unzClose(zip) == UNZ_OK && same;
}

}  // namespace

int zipFolder(os::FileSystem& files, const CString& folder, const CString& archivePath, std::atomic<int32_t>* progress) {
  if (progress) *progress = 0;
  const os::Utf16String target = archivePath.str();
  const os::Utf16String scratch = target + os::kScratchSuffix;
  std::vector<PackedFile> packed;
  bool listed = false;
  const std::vector<Source> sources = flatSources(files, withBackslash(folder), listed);
  if (!packFolder(files, sources, listed, scratch, progress, false, packed) || files.replace(scratch, target)) {
    files.remove(scratch);
    return 0;
  }
  if (progress) *progress = 100;
  return 1;
}

int verifiedZipFolder(os::FileSystem& files, const CString& folder, const CString& archivePath,
                      std::atomic<int32_t>* progress) {
  if (progress) *progress = 0;
  const os::Utf16String target = archivePath.str();
  const os::Utf16String scratch = target + os::kScratchSuffix;
  std::vector<PackedFile> packed;
  bool listed = false;
  const std::vector<Source> sources = flatSources(files, withBackslash(folder), listed);
  bool verified = packFolder(files, sources, listed, scratch, progress, true, packed);
  for (const PackedFile& file : packed) verified = verified && file.whole;
  verified = verified && readsBackAs(files, scratch, packed);
  if (!verified || files.replace(scratch, target)) {
    files.remove(scratch);
    return 0;
  }
  if (progress) *progress = 100;
  return 1;
}

int zipFolderTree(os::FileSystem& files, const CString& folder, const CString& archivePath) {
  const os::Utf16String target = archivePath.str();
  const os::Utf16String scratch = target + os::kScratchSuffix;
  std::vector<Source> sources;
  const bool listed = treeSources(files, withBackslash(folder), std::string(), sources);
  std::vector<PackedFile> packed;
  bool written = listed && packFolder(files, sources, listed, scratch, nullptr, false, packed);
  for (const PackedFile& file : packed) written = written && !file.unread;
  if (!written || files.replace(scratch, target)) {
    files.remove(scratch);
    return 0;
  }
  return 1;
}

int zipFolder(const CString& folder, const wchar_t* archivePath, std::atomic<int32_t>* progress) {
  return zipFolder(os::nativeFileSystem(), folder, CString(archivePath), progress);
}

bool zipHoldsFolder(os::FileSystem& files, const CString& archivePath, const CString& folder) {
  const os::Utf16String base = withBackslash(folder);
  os::Utf16String path = archivePath.str();
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  unzFile zip = unzOpen2_64(&path, &calls);
  if (!zip) {
    // An archive without entries holds a folder without files.
    bool listed = false;
    return isEmptyArchive(files, archivePath) && filesIn(files, base, listed).empty() && listed;
  }
  // Where each entry lies, read once: looking every name up from the first entry again
  // would cost the square of the count (minutes for a workspace of 10,000 records).
  std::unordered_map<std::string, unz64_file_pos> places;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    char name[kNameLimit + 1] = {};
    unz64_file_pos place{};
    if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(zip, &place) != UNZ_OK) {
      break;
    }
    places.emplace(name, place);
  }
  bool listed = false;
  bool whole = true;
  for (const os::FolderEntry& entry : filesIn(files, base, listed)) {
    std::vector<uint8_t> bytes;
    const auto place = places.find(os::utf16ToAnsi(entry.name));
    if (os::readWholeFile(files, base + entry.name, bytes) || place == places.end() ||
        unzGoToFilePos64(zip, &place->second) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
      whole = false;
      break;
    }
    // One byte more than the file: an entry that is longer does not pass.
    std::vector<uint8_t> packed(bytes.size() + 1);
    size_t got = 0;
    int n;
    while (got < packed.size() &&
           (n = unzReadCurrentFile(zip, packed.data() + got, static_cast<unsigned>(packed.size() - got))) > 0) {
      got += static_cast<size_t>(n);
    }
    const bool sameBytes = got == bytes.size() && std::equal(bytes.begin(), bytes.end(), packed.begin());
    // Closing checks the entry's CRC once it was read to its end.
    whole = unzCloseCurrentFile(zip) == UNZ_OK && sameBytes;
    if (!whole) break;
  }
  unzClose(zip);
  return whole && listed;
}

bool isEmptyArchive(os::FileSystem& files, const CString& path) {
  // The end record: signature, two disk numbers, two entry counts, the central
  // directory's size and offset, the comment's length; then the comment.
  constexpr size_t kEndRecord = 22;
  std::vector<uint8_t> bytes;
  std::unique_ptr<os::File> file;
  int64_t size = 0;
  if (files.open(path.str(), os::FileSystem::OpenMode::read, file) || file->size(size) ||
      size < static_cast<int64_t>(kEndRecord) || size > static_cast<int64_t>(kEndRecord + 0xFFFF) ||
      os::readWholeFile(files, path.str(), bytes) || bytes.size() != static_cast<size_t>(size)) {
    return false;
  }
  static const uint8_t kSignature[4] = {'P', 'K', 5, 6};
  if (!std::equal(kSignature, kSignature + 4, bytes.begin())) return false;
  // Disk numbers, counts, size and offset: all 0.
  if (std::any_of(bytes.begin() + 4, bytes.begin() + 20, [](uint8_t b) { return b != 0; })) return false;
  const size_t comment = bytes[20] | static_cast<size_t>(bytes[21]) << 8;
  return bytes.size() == kEndRecord + comment;
}

}  // namespace zip
}  // namespace quillora
