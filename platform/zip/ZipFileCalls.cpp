#include "platform/zip/ZipFileCalls.h"

#include <memory>

namespace quillora::zip {

namespace {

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
