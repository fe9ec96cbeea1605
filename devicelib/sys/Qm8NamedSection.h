#pragma once
// A named lock and a named block of memory shared by every process that opens the same
// names: the client table and the firmware-download flag live in such sections. The lock
// is a semaphore of count 1, so it may be released by another thread than the taker.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qm8_hid_library {

class Qm8NamedSection {
 public:
  Qm8NamedSection() = default;
  ~Qm8NamedSection() { Close(); }
  Qm8NamedSection(const Qm8NamedSection&) = delete;
  Qm8NamedSection& operator=(const Qm8NamedSection&) = delete;

  // Creates or opens both objects under the lock; created tells whether the memory is
  // new (then zero-filled). False, with nothing held, on any failure.
  bool Open(const std::string& lockName, const std::string& memoryName, size_t bytes, bool& created);
  void Close();
  bool IsOpen() const { return memory_ != nullptr; }

  void Lock();
  void Unlock();
  uint8_t* Bytes() const { return memory_; }
  size_t Size() const { return size_; }

 private:
  void* lock_ = nullptr;
  void* mapping_ = nullptr;
  uint8_t* memory_ = nullptr;
  size_t size_ = 0;
};

// Holds a section's lock for a scope.
class Qm8SectionLock {
 public:
  explicit Qm8SectionLock(Qm8NamedSection& section) : section_(section) { section_.Lock(); }
  ~Qm8SectionLock() { section_.Unlock(); }
  Qm8SectionLock(const Qm8SectionLock&) = delete;
  Qm8SectionLock& operator=(const Qm8SectionLock&) = delete;

 private:
  Qm8NamedSection& section_;
};

}  // namespace qm8_hid_library
