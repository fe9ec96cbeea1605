// Base of the engine's reference-counted objects and their intrusive pointer.
// The count lives in a small header that JObject::operator new places in front of the
// object; the last Ptr that lets go deletes it. Count changes run under the count mutex
// when the mode has one (CountMutex.h), and by atomic operations alone otherwise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace quillora {

// The 8 bytes in front of every object allocated through JObject::operator new.
struct JObjectHeader {
  std::atomic<int32_t> refcount;  // counted pointers holding the object; 0 after allocation
  // 0: the block came from operator new and goes back to it; otherwise it came from
  // malloc and goes back with free.
  int32_t crtFree;
};
static_assert(sizeof(std::atomic<int32_t>) == 4 && std::atomic<int32_t>::is_always_lock_free,
              "the count must be a lock-free 32-bit word");
static_assert(sizeof(JObjectHeader) == 8, "the allocation header is 8 bytes in every build");

class JObject {
 public:
  template <class T>
  class Ptr;

  JObject() = default;
  JObject(const JObject&) = default;
  JObject& operator=(const JObject&) = default;
  virtual ~JObject() = default;

  // Objects are counted only when allocated here; one on the stack or inside another
  // object must never be put into a Ptr. Every object starts on at least the general
  // allocator's alignment (16 bytes), more for a type that asks for more; the header
  // takes the 8 bytes in front of it.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t alignment);
  static void operator delete(void* object);
  static void operator delete(void* object, std::align_val_t alignment);

  // The header of a counted object (its most derived address minus 8 bytes).
  static JObjectHeader* headerOf(const JObject* object);
  // For diagnostics and tests; racy by nature while other threads hold the object.
  static int32_t refCount(const JObject* object);

 private:
  // REQUIRES: object is not null.
  static void addRef(const JObject* object);
  static void releaseRef(const JObject* object);
};

// Intrusive counted pointer. Null pointers perform no count operation. T may be
// incomplete where a Ptr<T> is declared, but not where one is copied or destroyed.
template <class T>
class JObject::Ptr {
 public:
  Ptr() noexcept : p_(nullptr) {}
  Ptr(std::nullptr_t) noexcept : p_(nullptr) {}
  Ptr(T* p) : p_(p) { add(p_); }
  Ptr(const Ptr& other) : p_(other.p_) { add(p_); }
  Ptr(Ptr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Ptr(const Ptr<U>& other) : p_(other.get()) {
    add(p_);
  }
  // Takes the reference over: a pointer returned as its base costs no count operation.
  template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
  Ptr(Ptr<U>&& other) noexcept : p_(other.p_) {
    other.p_ = nullptr;
  }
  ~Ptr() {
    // Here rather than at class scope: a class may hold a Ptr to its own, incomplete type.
    static_assert(std::is_base_of<JObject, T>::value, "Ptr holds JObjects only");
    reset();
  }

  // The new object is counted before the old one is released, so assigning the object
  // already held never lets its count reach zero. The field holds the new pointer before
  // the old object's destructors run.
  Ptr& operator=(T* p) {
    add(p);
    T* old = p_;
    p_ = p;
    drop(old);
    return *this;
  }
  Ptr& operator=(const Ptr& other) { return *this = other.p_; }
  Ptr& operator=(Ptr&& other) noexcept {
    if (this != &other) {
      T* old = p_;
      p_ = other.p_;
      other.p_ = nullptr;
      drop(old);
    }
    return *this;
  }
  Ptr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Drops the reference (deleting the object at zero) and leaves the pointer null.
  void reset() {
    T* old = p_;
    p_ = nullptr;
    drop(old);
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  friend bool operator==(const Ptr& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
  friend bool operator!=(const Ptr& a, std::nullptr_t) noexcept { return a.p_ != nullptr; }
  friend bool operator==(const Ptr& a, const Ptr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator!=(const Ptr& a, const Ptr& b) noexcept { return a.p_ != b.p_; }
  friend bool operator==(const Ptr& a, const T* b) noexcept { return a.p_ == b; }
  friend bool operator!=(const Ptr& a, const T* b) noexcept { return a.p_ != b; }

 private:
  template <class U>
  friend class Ptr;

  static void add(T* p) {
    if (p) JObject::addRef(p);
  }
  static void drop(T* p) {
    if (p) JObject::releaseRef(p);
  }

  T* p_;  // counted; null allowed
};

template <class T>
using Ptr = JObject::Ptr<T>;

}  // namespace quillora
