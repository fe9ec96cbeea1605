#include "reader/engine/FileStream.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quillora::pdf::engine {

namespace {

// Big enough for a run of small objects, small enough that a read at a random object
// costs little more than mupdf's own 4 KB.
constexpr size_t kBlock = 64 * 1024;

struct BlockFile {
  FILE* file;
  int64_t filePosition;  // where the next fread reads
  int64_t start;         // the file offset of buffer[0]
  size_t length;         // bytes of the block held in buffer
  unsigned char buffer[kBlock];
};

bool seekTo(BlockFile& state, int64_t offset, int whence) {
#ifdef _WIN32
  if (_fseeki64(state.file, offset, whence) != 0) return false;
  state.filePosition = _ftelli64(state.file);
#else
  if (fseeko(state.file, offset, whence) != 0) return false;
  state.filePosition = ftello(state.file);
#endif
  return state.filePosition >= 0;
}

// stm->pos is the file offset of stm->wp; a read goes on from there.
int nextBlock(fz_context* ctx, fz_stream* stm, size_t) {
  auto& state = *static_cast<BlockFile*>(stm->state);
  if (state.filePosition != stm->pos && !seekTo(state, stm->pos, SEEK_SET))
    fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", strerror(errno));
  size_t n = fread(state.buffer, 1, kBlock, state.file);
  if (n < kBlock && ferror(state.file)) fz_throw(ctx, FZ_ERROR_GENERIC, "read error: %s", strerror(errno));
  state.start = stm->pos;
  state.length = n;
  state.filePosition += static_cast<int64_t>(n);
  stm->rp = state.buffer;
  stm->wp = state.buffer + n;
  stm->pos += static_cast<int64_t>(n);
  if (n == 0) return EOF;
  return *stm->rp++;
}

// fz_seek has turned a seek from the current position into one from the start.
void seekBlock(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
  auto& state = *static_cast<BlockFile*>(stm->state);
  if (whence == SEEK_END) {
    if (!seekTo(state, offset, SEEK_END)) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", strerror(errno));
    offset = state.filePosition;
  } else if (offset < 0) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "cannot seek: %s", strerror(EINVAL));
  }
  const int64_t end = state.start + static_cast<int64_t>(state.length);
  if (state.length > 0 && offset >= state.start && offset <= end) {
    stm->rp = state.buffer + (offset - state.start);
    stm->wp = state.buffer + state.length;
    stm->pos = end;
    return;
  }
  state.length = 0;
  stm->rp = stm->wp = state.buffer;
  stm->pos = offset;
}

void dropBlock(fz_context* ctx, void* opaque) {
  auto* state = static_cast<BlockFile*>(opaque);
  if (fclose(state->file) != 0) fz_warn(ctx, "close error: %s", strerror(errno));
  fz_free(ctx, state);
}

}  // namespace

fz_stream* openFileStream(fz_context* ctx, const char* name) {
#ifdef _WIN32
  FILE* file = static_cast<FILE*>(fz_fopen_utf8(name, "rb"));
#else
  FILE* file = fopen(name, "rb");
#endif
  if (!file) fz_throw(ctx, FZ_ERROR_GENERIC, "cannot open %s: %s", name, strerror(errno));
  BlockFile* state = nullptr;
  fz_try(ctx) { state = fz_malloc_struct(ctx, BlockFile); }
  fz_catch(ctx) {
    fclose(file);
    fz_rethrow(ctx);
  }
  state->file = file;
  state->filePosition = 0;
  fz_stream* stm = fz_new_stream(ctx, state, nextBlock, dropBlock);
  stm->seek = seekBlock;
  return stm;
}

}  // namespace quillora::pdf::engine
