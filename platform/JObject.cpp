#include "platform/JObject.h"

#include <algorithm>
#include <cstdlib>

#include "platform/CountMutex.h"

namespace quillora {
namespace {

// The header alone would leave objects 8-byte aligned, below what the compiler assumes
// of any allocation: the object starts one alignment step into its block instead, and
// the header fills the last 8 bytes of that step.
constexpr std::size_t kMinAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(kMinAlignment >= sizeof(JObjectHeader), "the header fits in front of the object");

std::size_t blockAlignment(std::align_val_t alignment) {
  return std::max(kMinAlignment, static_cast<std::size_t>(alignment));
}

JObjectHeader* headerOfBlock(void* object) {
  return reinterpret_cast<JObjectHeader*>(static_cast<char*>(object) - sizeof(JObjectHeader));
}

void* allocate(std::size_t size, std::size_t alignment) {
  char* block = static_cast<char*>(::operator new(alignment + size, std::align_val_t(alignment)));
  char* object = block + alignment;
  JObjectHeader* header = new (object - sizeof(JObjectHeader)) JObjectHeader;
  header->refcount.store(0, std::memory_order_relaxed);
  header->crtFree = 0;
  return object;
}

void deallocate(void* object, std::size_t alignment) {
  if (!object) return;
  JObjectHeader* header = headerOfBlock(object);
  const bool fromCrt = header->crtFree != 0;
  header->~JObjectHeader();
  if (fromCrt) {
    // Such a block was laid out by its maker: the header starts it.
    std::free(header);
  } else {
    ::operator delete(static_cast<char*>(object) - alignment, std::align_val_t(alignment));
  }
}

}  // namespace

void* JObject::operator new(std::size_t size) { return allocate(size, kMinAlignment); }

void* JObject::operator new(std::size_t size, std::align_val_t alignment) {
  return allocate(size, blockAlignment(alignment));
}

void JObject::operator delete(void* object) { deallocate(object, kMinAlignment); }

void JObject::operator delete(void* object, std::align_val_t alignment) {
  deallocate(object, blockAlignment(alignment));
}

JObjectHeader* JObject::headerOf(const JObject* object) {
  // The header sits in front of the complete object, which a base other than the
  // first one does not start.
  return headerOfBlock(const_cast<void*>(dynamic_cast<const void*>(object)));
}

int32_t JObject::refCount(const JObject* object) {
  return headerOf(object)->refcount.load(std::memory_order_acquire);
}

void JObject::addRef(const JObject* object) {
  os::Mutex* mutex = currentCountMutex();
  if (mutex) mutex->lock();
  headerOf(object)->refcount.fetch_add(1, std::memory_order_relaxed);
  if (mutex) mutex->unlock();
}

void JObject::releaseRef(const JObject* object) {
  // The deletion at zero runs while the count mutex is held; the destructors it runs
  // release further objects and take the mutex again on this thread (it is re-entrant).
  os::Mutex* mutex = currentCountMutex();
  if (mutex) mutex->lock();
  if (headerOf(object)->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete object;
  }
  if (mutex) mutex->unlock();
}

}  // namespace quillora
