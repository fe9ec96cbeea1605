#include "platform/zip/ExtractNoteDatabase.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
// length and checksum checked against the entry's; its code.
int32_t copyEntry(unzFile zip, const unz_file_info64& info, EntryInflater& inflater, os::File& file) {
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
  return code;
}

// Unpacks every entry into extract (which exists and holds no files).
int32_t unpack(unzFile zip, os::FileSystem& files, const os::Utf16String& extract, std::atomic<int32_t>* progress) {
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return kEntryInfoUnreadable;
  const uint64_t count = global.number_entry;
  if (count == 0) return kExtracted;
  if (unzGoToFirstFile(zip) != UNZ_OK) return kEntryInfoUnreadable;
  EntryInflater inflater;
  if (!inflater.ready()) return kEntryDataBad;
  FileCloser closer;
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
    if (!isBareName(name)) {
      code = kUnsafeEntryName;
      break;
    }
    std::unique_ptr<os::File> file;
    if (files.open(extract + os::Utf16String{'\\'} + name, os::FileSystem::OpenMode::create, file)) {
      code = kFileNotCreated;
      break;
    }
    code = copyEntry(zip, info, inflater, *file);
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
