#include "reader/engine/EngineContext.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quillora::pdf::engine {

namespace {

// Each block carries its size in front, so frees and reallocations keep the count exact.
constexpr size_t kHeader = 16;
std::atomic<uint64_t> gInUse{0};

void* capMalloc(void*, size_t size) {
  if (size > memoryCap() || gInUse.fetch_add(size) + size > memoryCap()) {
    if (size <= memoryCap()) gInUse.fetch_sub(size);
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) {
    gInUse.fetch_sub(size);
    return nullptr;
  }
  std::memcpy(block, &size, sizeof size);
  return block + kHeader;
}

void capFree(void*, void* pointer) {
  if (!pointer) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  gInUse.fetch_sub(size);
  std::free(block);
}

void* capRealloc(void* user, void* old, size_t size) {
  if (!old) return capMalloc(user, size);
  if (size == 0) {
    capFree(user, old);
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(old) - kHeader;
  size_t oldSize;
  std::memcpy(&oldSize, block, sizeof oldSize);
  if (size > oldSize) {
    size_t more = size - oldSize;
    if (size > memoryCap() || gInUse.fetch_add(more) + more > memoryCap()) {
      if (size <= memoryCap()) gInUse.fetch_sub(more);
      return nullptr;
    }
  }
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (!grown) {
    if (size > oldSize) gInUse.fetch_sub(size - oldSize);
    return nullptr;
  }
  if (size < oldSize) gInUse.fetch_sub(oldSize - size);
  std::memcpy(grown, &size, sizeof size);
  return grown + kHeader;
}

std::mutex gLocks[FZ_LOCK_MAX];
void lockOne(void*, int lock) { gLocks[lock].lock(); }
void unlockOne(void*, int lock) { gLocks[lock].unlock(); }

fz_context* baseContext() {
  static fz_context* base = [] {
    static const fz_alloc_context alloc = {nullptr, capMalloc, capRealloc, capFree};
    static const fz_locks_context locks = {nullptr, lockOne, unlockOne};
    // The store of decoded fonts and images takes at most a quarter of the cap.
    fz_context* ctx = fz_new_context(&alloc, &locks, static_cast<size_t>(memoryCap() / 4));
    if (ctx) {
      fz_try(ctx) fz_register_document_handlers(ctx);
      fz_catch(ctx) {}
      // Warnings of damaged files are expected; they stay out of the test logs.
      fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr);
      fz_set_error_callback(ctx, [](void*, const char*) {}, nullptr);
    }
    return ctx;
  }();
  return base;
}

thread_local fz_context* tOwn = nullptr;

#ifndef _WIN32
// Natively the thread's end drops its context. In the DLL the loader's thread detach does it:
// a thread_local with a destructor there keeps a Wine process from ending.
struct ThreadEnd {
  ~ThreadEnd() { releaseThreadContext(); }
};
#endif

}  // namespace

uint64_t memoryCap() {
  return sizeof(void*) == 4 ? (uint64_t{512} << 20) : (uint64_t{1} << 30);
}

uint64_t memoryInUse() { return gInUse.load(); }

fz_context* threadContext() {
#ifndef _WIN32
  thread_local ThreadEnd end;
  (void)end;
#endif
  if (!tOwn) {
    fz_context* base = baseContext();
    if (base) tOwn = fz_clone_context(base);
  }
  return tOwn;
}

void releaseThreadContext() {
  if (tOwn) fz_drop_context(tOwn);
  tOwn = nullptr;
}

}  // namespace quillora::pdf::engine
