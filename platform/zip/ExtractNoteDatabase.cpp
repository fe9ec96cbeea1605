#include "platform/zip/ExtractNoteDatabase.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/AnsiText.h"
#include "platform/zip/NoteSwitch.h"
#include "platform/zip/ZipFileCalls.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace zip {

namespace {

constexpr uint32_t kBlockSize = 16384;
// Deflate packs at most about 1032 bytes into one: an entry that claims more for its
// compressed bytes lies about its size.
constexpr uint64_t kDeflateRatio = 1032;
// Notes pack a few times smaller, pictures not at all: an archive that unpacks beyond
// this many times its size, and beyond kRatioFloor, is no backup of notes.
constexpr uint64_t kSaneRatio = 100;
constexpr uint64_t kRatioFloor = 64ull << 20;
// Left free on the disk after the notes are unpacked, for the store's own work.
constexpr uint64_t kReserve = 16ull << 20;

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

// Flushes and closes the unpacked files on threads of their own while the next entries
// are unpacked: every file is on the disk before the notes are replaced, and the
// unpacking does not wait for the disk file by file.
class FileCloser {
 public:
  FileCloser() {
    for (auto& thread : threads_) thread = std::thread([this] { run(); });
  }
  ~FileCloser() { finish(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  // Hands an unpacked file over; waits while many are still to be flushed.
  void add(std::unique_ptr<os::File> file) {
    std::unique_lock<std::mutex> lock(mutex_);
    roomy_.wait(lock, [this] { return queue_.size() < kWaiting; });
    queue_.push_back(std::move(file));
    ready_.notify_one();
  }
  // Waits until every file handed over is flushed and closed; whether each flush worked.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    return !failed_;
  }

 private:
  static constexpr size_t kWaiting = 64;
  // On Linux flushes under way together share the journal's commits (a 1,000-page
  // restore took 19 s with one thread, 4 s with eight); under Wine more than two made it
  // slower.
#ifdef _WIN32
  static constexpr size_t kThreads = 2;
#else
  static constexpr size_t kThreads = 8;
#endif

  void run() {
    for (;;) {
      std::unique_ptr<os::File> file;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) return;
        file = std::move(queue_.front());
        queue_.pop_front();
      }
      roomy_.notify_one();
      const bool flushed = file->flush() == 0;
      file.reset();
      if (!flushed) {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, roomy_;
  std::deque<std::unique_ptr<os::File>> queue_;
  bool ending_ = false;
  bool failed_ = false;                     // read after the joins
  std::array<std::thread, kThreads> threads_;  // started once the rest is made
};

// The raw inflate stream of a whole restore, prepared again for each entry: zlib's state
// made and freed per entry costs more than unpacking a small record.
class EntryInflater {
 public:
  EntryInflater() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  ~EntryInflater() {
    if (ready_) inflateEnd(&stream_);
  }
  EntryInflater(const EntryInflater&) = delete;
  EntryInflater& operator=(const EntryInflater&) = delete;

  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

// One entry into the open file, opened raw and unpacked here (stored or deflated), its
// length and checksum checked against the entry's: never more bytes than it declares.
// Its code; the file's size and checksum in unpacked.
int32_t copyEntry(unzFile zip, const unz_file_info64& info, EntryInflater& inflater, os::File& file,
                  NoteFile& unpacked) {
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return kEntryDataBad;
  if (method != 0 && method != Z_DEFLATED) {
    unzCloseCurrentFile(zip);
    return kEntryDataBad;
  }
  z_stream& stream = inflater.stream();
  inflateReset(&stream);
  std::vector<uint8_t> in(kBlockSize), out(kBlockSize);
  uLong crc = crc32(0, nullptr, 0);
  uint64_t total = 0;
  int32_t code = kExtracted;
  bool ended = method == 0;
  const auto put = [&](const uint8_t* bytes, uint32_t size) {
    if (size > info.uncompressed_size - total) {
      code = kEntryDataBad;  // longer than it said
      return;
    }
    crc = crc32(crc, bytes, size);
    total += size;
    if (size && file.write(bytes, size)) code = kFileNotCreated;
  };
  for (;;) {
    const int n = unzReadCurrentFile(zip, in.data(), kBlockSize);
    if (n < 0) code = kEntryDataBad;
    if (n <= 0 || code != kExtracted) break;
    if (method == 0) {
      put(in.data(), static_cast<uint32_t>(n));
      continue;
    }
    // Bytes after the end of the deflated data are no part of the file.
    if (ended) {
      code = kEntryDataBad;
      break;
    }
    stream.next_in = in.data();
    stream.avail_in = static_cast<uInt>(n);
    while (code == kExtracted && stream.avail_in > 0 && !ended) {
      stream.next_out = out.data();
      stream.avail_out = kBlockSize;
      const int result = inflate(&stream, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) {
        code = kEntryDataBad;
        break;
      }
      put(out.data(), kBlockSize - stream.avail_out);
      ended = result == Z_STREAM_END;
    }
    if (ended && stream.avail_in > 0) code = kEntryDataBad;
  }
  unzCloseCurrentFile(zip);
  if (code == kExtracted && (!ended || crc != info.crc || total != info.uncompressed_size)) code = kEntryDataBad;
  unpacked.size = total;
  unpacked.crc = static_cast<uint32_t>(crc);
  return code;
}

// The sizes the entries declare, from the central directory, against the archive's bytes
// and the disk's free space: kNoRoom when the notes would not fit or an entry claims more
// than deflate can make of its bytes.
int32_t checkSizes(unzFile zip, os::FileSystem& files, const os::Utf16String& archive, const os::Utf16String& base) {
  int64_t archiveSize = 0;
  std::unique_ptr<os::File> file;
  if (files.open(archive, os::FileSystem::OpenMode::read, file) || file->size(archiveSize)) return kArchiveUnreadable;
  file.reset();
  uint64_t total = 0;
  for (int more = unzGoToFirstFile(zip); more == UNZ_OK; more = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return kEntryInfoUnreadable;
    const uint64_t packed = std::max<uint64_t>(info.compressed_size, 1);
    if (info.uncompressed_size / kDeflateRatio > packed) return kNoRoom;
    total += info.uncompressed_size;
    if (total < info.uncompressed_size) return kNoRoom;  // wrapped round
  }
  if (total > kRatioFloor && total / kSaneRatio > static_cast<uint64_t>(archiveSize)) return kNoRoom;
  uint64_t room = 0;
  // A disk that cannot tell is written until it is full: the unpacking then fails whole.
  if (files.freeSpace(base, room) == 0 && (room < kReserve || total > room - kReserve)) return kNoRoom;
  return kExtracted;
}

// Whether two names are one file on Windows (letters compared without case).
os::Utf16String foldedName(const os::Utf16String& name) {
  os::Utf16String out = name;
  for (os::Utf16Char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<os::Utf16Char>(c - 'A' + 'a');
  }
  return out;
}

// Unpacks every entry into extract (which exists and holds no files); each file's name,
// size and checksum into unpacked.
int32_t unpack(unzFile zip, os::FileSystem& files, const os::Utf16String& extract, std::atomic<int32_t>* progress,
               std::vector<NoteFile>& unpacked) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return kEntryInfoUnreadable;
  const uint64_t count = global.number_entry;
  if (count == 0) return kExtracted;
  if (unzGoToFirstFile(zip) != UNZ_OK) return kEntryInfoUnreadable;
  EntryInflater inflater;
  if (!inflater.ready()) return kEntryDataBad;
  FileCloser closer;
  std::set<os::Utf16String> names;
  int32_t code = kExtracted;
  for (uint64_t index = 0; code == kExtracted; ++index) {
    char raw[260] = {};
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK) {
      code = kEntryInfoUnreadable;
      break;
    }
    // A name that fills the buffer comes without its end: cut, and unterminated.
    if (info.size_filename >= sizeof raw) {
      code = kEntryInfoUnreadable;
      break;
    }
    const os::Utf16String name = os::ansiToUtf16(raw);
    // A second entry of a name would write over the first one's file.
    if (!isBareName(name) || !names.insert(foldedName(name)).second) {
      code = kUnsafeEntryName;
      break;
    }
    std::unique_ptr<os::File> file;
    if (files.open(extract + os::Utf16String{'\\'} + name, os::FileSystem::OpenMode::create, file)) {
      code = kFileNotCreated;
      break;
    }
    unpacked.push_back(NoteFile{name, 0, 0});
    code = copyEntry(zip, info, inflater, *file, unpacked.back());
    closer.add(std::move(file));
    if (code != kExtracted) break;
    if (progress) *progress = static_cast<int32_t>(index * 100 / count);
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    if (next != UNZ_OK) code = kNextEntryUnreadable;
  }
  // Every file flushed before the notes may be replaced.
  if (!closer.finish() && code == kExtracted) code = kFileNotCreated;
  return code;
}

int32_t countNoteRecords(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries)) return 0;
  int32_t count = 0;
  for (const os::FolderEntry& entry : entries) count += entry.isFile() && isNoteRecord(entry.name);
  return count;
}

bool hasFiles(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  return files.list(folder, entries) == 0 &&
         std::any_of(entries.begin(), entries.end(), [](const os::FolderEntry& entry) { return entry.isFile(); });
}

}  // namespace

int32_t extractNoteDatabase(os::FileSystem& files, std::atomic<int32_t>* progress, const CString& archivePath,
                            const CString& baseFolder, const RestoreOptions& options) {
  if (progress) *progress = 0;
  os::Utf16String base = baseFolder.str();
  while (!base.empty() && base.back() == '\\') base.pop_back();
  const os::Utf16String extract = base + u16("\\extract"), docEdit = base + u16("\\doc_edit");

  // A switch an earlier restore left is finished first; while it cannot be, nothing starts.
  if (finishNoteSwitch(files, base) == SwitchResult::kPending) return kNotesSetAside;

  os::Utf16String path = archivePath.str();
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  unzFile zip = unzOpen2_64(&path, &calls);
  if (!zip) return isEmptyArchive(files, archivePath) ? kNotNotes : kArchiveUnreadable;
  int32_t code = checkSizes(zip, files, path, base);
  std::vector<NoteFile> unpacked;
  if (code == kExtracted) {
    const os::OsError made = files.makeFolder(extract);
    if ((made && made != os::kErrorAlreadyExists) || !isFolder(files, extract) || !deleteFilesIn(files, extract)) {
      code = kFileNotCreated;
    } else {
      code = unpack(zip, files, extract, progress, unpacked);
    }
  }
  unzClose(zip);
  if (code == kExtracted && countNoteRecords(files, extract) < 2) code = kNotNotes;
  // The old notes kept where the user can restore them, before anything of them moves.
  if (code == kExtracted && !options.keepOldAs.IsEmpty() && hasFiles(files, docEdit) &&
      verifiedZipFolder(files, CString(docEdit + u16("\\")), options.keepOldAs, nullptr) != 1) {
    code = kOldNotesNotKept;
  }
  if (code == kExtracted) {
    switch (switchNotes(files, base, unpacked)) {
      case SwitchResult::kSwitched:
        break;
      case SwitchResult::kPending:
        return kNotesSetAside;
      default:
        code = kNotesNotReplaced;
        break;
    }
  }
  if (code != kExtracted) {
    // What was unpacked is a copy of the archive: it goes.
    dropFolder(files, extract);
    return code;
  }
  if (progress) *progress = 100;
  return kExtracted;
}

}  // namespace zip
}  // namespace quillora
