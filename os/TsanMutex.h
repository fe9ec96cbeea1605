// ThreadSanitizer's annotations of a lock built from other primitives (a mutex and a
// condition variable): without them it sees only the inner mutex, held for an instant,
// so its lock-order check never sees the outer lock held. Calls do nothing in builds
// without ThreadSanitizer. The inner primitives' work between a pre and its post call is
// hidden from it; the annotated lock carries the ordering between threads instead.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUILLORA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLORA_TSAN 1
#endif
#endif

#ifdef QUILLORA_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace quillora::os::tsan {

#ifdef QUILLORA_TSAN
inline void created(void* lock, bool reentrant) {
  __tsan_mutex_create(lock, reentrant ? __tsan_mutex_write_reentrant : 0);
}
inline void destroyed(void* lock) { __tsan_mutex_destroy(lock, 0); }
// A timed take is a try: it cannot wait for ever, so it adds no lock-order edge.
inline void beforeLock(void* lock, bool timed) { __tsan_mutex_pre_lock(lock, timed ? __tsan_mutex_try_lock : 0); }
inline void afterLock(void* lock, bool timed, bool taken) {
  unsigned flags = timed ? __tsan_mutex_try_lock : 0;
  if (!taken) flags |= __tsan_mutex_try_lock_failed;
  __tsan_mutex_post_lock(lock, flags, 0);
}
inline void beforeUnlock(void* lock) { __tsan_mutex_pre_unlock(lock, 0); }
inline void afterUnlock(void* lock) { __tsan_mutex_post_unlock(lock, 0); }
#else
inline void created(void*, bool) {}
inline void destroyed(void*) {}
inline void beforeLock(void*, bool) {}
inline void afterLock(void*, bool, bool) {}
inline void beforeUnlock(void*) {}
inline void afterUnlock(void*) {}
#endif

}  // namespace quillora::os::tsan
