#include "platform/zip/ZipFileCalls.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quillora::zip {

namespace {

// A read archive is read ahead in blocks: minizip reads its headers a byte at a time, and
// a call to the system per byte made a read-back of 10,000 entries take minutes.
constexpr uint32_t kReadAhead = 65536;
// A written archive is gathered into blocks of this size: minizip writes each header
// field on its own and goes back to each entry's header to put in its checksum and sizes,
// about twenty calls to the system per small entry otherwise.
constexpr size_t kWriteBlock = 262144;

struct Stream {
  Context* context;  // not owned
  std::unique_ptr<os::File> file;
  int64_t position = 0;  // where minizip reads or writes next
  bool writing = false;
  bool failed = false;
  // Reading: the block read ahead, from file offset aheadStart; where the file is.
  std::vector<uint8_t> ahead;
  int64_t aheadStart = 0;
  int64_t filePosition = 0;
  // Writing: the bytes not yet written, from file offset pendingStart.
  std::vector<uint8_t> pending;
  int64_t pendingStart = 0;
};

// Writes the gathered bytes where they belong (writing only); a failure is noted.
void writePending(Stream& stream) {
  if (stream.pending.empty()) return;
  if (!stream.failed && stream.filePosition != stream.pendingStart && stream.file->seek(stream.pendingStart)) {
    stream.failed = true;
  }
  if (!stream.failed && stream.file->write(stream.pending.data(), static_cast<uint32_t>(stream.pending.size()))) {
    stream.failed = true;
  }
  if (stream.failed) stream.context->writeFailed = true;
  stream.filePosition = stream.pendingStart + static_cast<int64_t>(stream.pending.size());
  stream.pending.clear();
}

// Reads at the stream's position into buffer (reading only); false on a read error.
bool readAt(Stream& stream, uint8_t* buffer, uint32_t size, uint32_t& done) {
  done = 0;
  if (stream.filePosition != stream.position) {
    if (stream.file->seek(stream.position)) return false;
    stream.filePosition = stream.position;
  }
  if (stream.file->read(buffer, size, done)) return false;
  stream.filePosition += done;
  return true;
}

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
  auto* out = static_cast<uint8_t*>(buffer);
  uLong given = 0;
  while (given < size) {
    const int64_t aheadEnd = stream->aheadStart + static_cast<int64_t>(stream->ahead.size());
    if (stream->position >= stream->aheadStart && stream->position < aheadEnd) {
      const uLong have = static_cast<uLong>(aheadEnd - stream->position);
      const uLong take = have < size - given ? have : size - given;
      std::copy_n(stream->ahead.data() + (stream->position - stream->aheadStart), take, out + given);
      given += take;
      stream->position += static_cast<int64_t>(take);
      continue;
    }
    uint32_t done = 0;
    if (size - given >= kReadAhead) {
      // A large read goes straight into the caller's buffer.
      if (!readAt(*stream, out + given, static_cast<uint32_t>(size - given), done)) {
        stream->failed = true;
        return given;
      }
      given += done;
      stream->position += done;
      break;
    }
    stream->ahead.resize(kReadAhead);
    stream->aheadStart = stream->position;
    const bool read = readAt(*stream, stream->ahead.data(), kReadAhead, done);
    stream->ahead.resize(read ? done : 0);
    if (!read) {
      stream->failed = true;
      return given;
    }
    if (done == 0) break;  // the end of the file
  }
  return given;
}

uLong ZCALLBACK writeStream(voidpf, voidpf opaque, const void* buffer, uLong size) {
  auto* stream = static_cast<Stream*>(opaque);
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const int64_t pendingEnd = stream->pendingStart + static_cast<int64_t>(stream->pending.size());
  // Into the gathered bytes when it starts within them or right after them (a header
  // written again, or the next bytes); elsewhere the gathered ones go first.
  if (stream->pending.empty() || stream->position < stream->pendingStart || stream->position > pendingEnd) {
    writePending(*stream);
    stream->pendingStart = stream->position;
  }
  const size_t offset = static_cast<size_t>(stream->position - stream->pendingStart);
  const size_t over = std::min<size_t>(size, stream->pending.size() - offset);
  std::copy_n(bytes, over, stream->pending.begin() + static_cast<std::ptrdiff_t>(offset));
  stream->pending.insert(stream->pending.end(), bytes + over, bytes + size);
  stream->position += static_cast<int64_t>(size);
  if (stream->pending.size() >= kWriteBlock) writePending(*stream);
  return size;
}

ZPOS64_T ZCALLBACK tellStream(voidpf, voidpf opaque) {
  return static_cast<ZPOS64_T>(static_cast<Stream*>(opaque)->position);
}

long ZCALLBACK seekStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin) {
  auto* stream = static_cast<Stream*>(opaque);
  int64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = stream->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) {
    if (stream->writing) writePending(*stream);
    if (stream->file->size(base)) return -1;
  }
  const int64_t target = base + static_cast<int64_t>(offset);
  if (target < 0) return -1;
  // The file itself moves at the next read that the block read ahead does not serve, or
  // when the gathered bytes are written.
  stream->position = target;
  return 0;
}

int ZCALLBACK closeStream(voidpf, voidpf opaque) {
  auto* stream = static_cast<Stream*>(opaque);
  if (stream->writing) writePending(*stream);
  // Written archives must be on the disk before they take their place.
  if (stream->writing && !stream->failed && stream->file->flush()) stream->context->writeFailed = true;
  delete stream;
  return 0;
}

int ZCALLBACK streamError(voidpf, voidpf opaque) {
  const auto* stream = static_cast<Stream*>(opaque);
  return !stream->writing && stream->failed ? 1 : 0;
}

}  // namespace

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

}  // namespace quillora::zip
