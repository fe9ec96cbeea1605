#include "platform/zip/ZipFolder.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "os/AnsiText.h"
#include "os/WholeFile.h"

namespace quillora {
namespace zip {

namespace {

constexpr uint32_t kBlockSize = 16384;

// minizip's file calls on the file layer: the opaque pointer is a Context, the "file
// name" a Utf16String. A failed write is noted in the context and otherwise taken as
// done: minizip leaks memory on some of its own failure paths, so it is never shown one
// and the caller looks at the context instead.
struct Context {
  os::FileSystem* files;  // not owned
  bool writeFailed = false;
};

struct Stream {
  Context* context;  // not owned
  std::unique_ptr<os::File> file;
  int64_t position = 0;
  bool writing = false;
  bool failed = false;
};

voidpf ZCALLBACK openStream(voidpf opaque, const void* name, int mode) {
  auto* context = static_cast<Context*>(opaque);
  os::FileSystem* files = context->files;
  const auto* path = static_cast<const os::Utf16String*>(name);
  const bool create = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0;
  auto stream = std::make_unique<Stream>();
  stream->context = context;
  stream->writing = create;
  if (files->open(*path, create ? os::FileSystem::OpenMode::create : os::FileSystem::OpenMode::read,
                  stream->file)) {
    return nullptr;
  }
  return stream.release();
}

uLong ZCALLBACK readStream(voidpf, voidpf opaque, void* buffer, uLong size) {
  auto* stream = static_cast<Stream*>(opaque);
  uint32_t done = 0;
  if (stream->file->read(buffer, static_cast<uint32_t>(size), done)) {
    stream->failed = true;
    return 0;
  }
  stream->position += done;
  return done;
}

uLong ZCALLBACK writeStream(voidpf, voidpf opaque, const void* buffer, uLong size) {
  auto* stream = static_cast<Stream*>(opaque);
  if (!stream->failed && stream->file->write(buffer, static_cast<uint32_t>(size))) {
    stream->failed = true;
    stream->context->writeFailed = true;
  }
  stream->position += static_cast<int64_t>(size);
  return size;
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf opaque) {
  return static_cast<ZPOS64_T>(static_cast<Stream*>(opaque)->position);
}

long ZCALLBACK seekStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
  auto* stream = static_cast<Stream*>(opaque);
  int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END && stream->file->size(base)) return -1;
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0) return -1;
  if (!stream->failed && stream->file->seek(target)) {
    if (!stream->writing) return -1;
    stream->failed = true;
    stream->context->writeFailed = true;
  }
  stream->position = target;
  return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf opaque) {
  auto* stream = static_cast<Stream*>(opaque);
  // Written archives must be on the disk before they take their place.
  if (stream->writing && !stream->failed && stream->file->flush()) stream->context->writeFailed = true;
  delete stream;
  return 0;
}

int ZCALLBACK streamError(voidpf, voidpf opaque) {
  const auto* stream = static_cast<Stream*>(opaque);
  return !stream->writing && stream->failed ? 1 : 0;
}

zlib_filefunc64_def callsOn(Context& context) {
  zlib_filefunc64_def calls{};
  calls.zopen64_file = openStream;
  calls.zread_file = readStream;
  calls.zwrite_file = writeStream;
  calls.ztell64_file = tellStream;
  calls.zseek64_file = seekStream;
  calls.zclose_file = closeStream;
  calls.zerror_file = streamError;
  calls.opaque = &context;
  return calls;
}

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

// Copies at most size bytes of the file (its size when it was listed) into the open
// entry; false when the archive could not be written.
bool copyInto(zipFile zip, os::FileSystem& files, const os::Utf16String& path, int64_t size,
              const Context& context) {
  std::unique_ptr<os::File> file;
  if (files.open(path, os::FileSystem::OpenMode::read, file)) return true;
  std::vector<uint8_t> block(kBlockSize);
  for (int64_t left = size; left > 0;) {
    uint32_t done = 0;
    const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(left, kBlockSize));
    if (file->read(block.data(), want, done) || done == 0) return true;
    if (zipWriteInFileInZip(zip, block.data(), done) != ZIP_OK || context.writeFailed) return false;
    left -= done;
  }
  return true;
}

}  // namespace

int zipFolder(os::FileSystem& files, const CString& folder, const CString& archivePath, int* progress) {
  if (progress) *progress = 0;
  const os::Utf16String base = withBackslash(folder);
  const os::Utf16String target = archivePath.str();
  os::Utf16String scratch = target + os::kScratchSuffix;
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  zipFile zip = zipOpen2_64(&scratch, APPEND_STATUS_CREATE, nullptr, &calls);
  if (!zip) return 0;

  bool listed = false;
  const std::vector<os::FolderEntry> entries = filesIn(files, base, listed);
  bool written = listed;
  const int count = static_cast<int>(entries.size());
  for (int i = 0; i < count && written; ++i) {
    if (progress) *progress = i * 100 / count;
    const os::FolderEntry& entry = entries[i];
    zip_fileinfo info{};
    if (entry.hasTime) {
      const os::LocalTime& t = entry.modified;
      info.tmz_date = tm_zip{static_cast<uInt>(t.second), static_cast<uInt>(t.minute), static_cast<uInt>(t.hour),
                             static_cast<uInt>(t.day),    static_cast<uInt>(t.month - 1), static_cast<uInt>(t.year)};
    }
    const std::string name = os::utf16ToAnsi(entry.name);
    if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK) {
      written = false;
      break;
    }
    written = copyInto(zip, files, base + entry.name, entry.size, context);
    written = zipCloseFileInZip(zip) == ZIP_OK && written && !context.writeFailed;
  }
  written = zipClose(zip, nullptr) == ZIP_OK && written && !context.writeFailed;
  if (!written || files.replace(scratch, target)) {
    files.remove(scratch);
    return 0;
  }
  if (progress) *progress = 100;
  return 1;
}

int zipFolder(const CString& folder, const wchar_t* archivePath, int* progress) {
  return zipFolder(os::nativeFileSystem(), folder, CString(archivePath), progress);
}

bool zipHoldsFolder(os::FileSystem& files, const CString& archivePath, const CString& folder) {
  const os::Utf16String base = withBackslash(folder);
  os::Utf16String path = archivePath.str();
  Context context{&files};
  zlib_filefunc64_def calls = callsOn(context);
  unzFile zip = unzOpen2_64(&path, &calls);
  if (!zip) return false;
  bool listed = false;
  bool whole = true;
  for (const os::FolderEntry& entry : filesIn(files, base, listed)) {
    std::vector<uint8_t> bytes;
    if (os::readWholeFile(files, base + entry.name, bytes) ||
        unzLocateFile(zip, os::utf16ToAnsi(entry.name).c_str(), 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) {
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

}  // namespace zip
}  // namespace quillora
