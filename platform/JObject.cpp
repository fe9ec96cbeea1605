#include "platform/JObject.h"

#include <cstdlib>

#include "platform/CountMutex.h"

namespace quillora {
namespace {

JObjectHeader* headerOfBlock(void* object) {
  return reinterpret_cast<JObjectHeader*>(static_cast<char*>(object) - sizeof(JObjectHeader));
}

}  // namespace

void* JObject::operator new(std::size_t size) {
  void* block = ::operator new(size + sizeof(JObjectHeader));
  JObjectHeader* header = new (block) JObjectHeader;
  header->refcount.store(0, std::memory_order_relaxed);
  header->crtFree = 0;
  return header + 1;
}

void JObject::operator delete(void* object) {
  if (!object) return;
  JObjectHeader* header = headerOfBlock(object);
  const bool fromCrt = header->crtFree != 0;
  header->~JObjectHeader();
  if (fromCrt) {
    std::free(header);
  } else {
    ::operator delete(header);
  }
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
