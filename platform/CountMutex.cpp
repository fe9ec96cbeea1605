#include "platform/CountMutex.h"

#include <atomic>

namespace quillora {
namespace {

std::atomic<os::Mutex*> gCurrent{nullptr};

// The lock object itself lives until the process ends: a thread that read the pointer
// just before a close may still be waiting on it or releasing it, and a later mode of
// the same process takes the same object again.
os::Mutex& storage() {
  static os::Mutex* mutex = new os::Mutex();  // never deleted, see above
  return *mutex;
}

}  // namespace

void createCountMutex() { gCurrent.store(&storage(), std::memory_order_release); }

void closeCountMutex() { gCurrent.store(nullptr, std::memory_order_release); }

bool hasCountMutex() { return currentCountMutex() != nullptr; }

os::Mutex* currentCountMutex() { return gCurrent.load(std::memory_order_acquire); }

}  // namespace quillora
