#pragma once
// A named lock and a named block of memory shared by every process that opens the same
// names: the client table and the firmware-download flag live in such sections.
// The client table's lock is a mutex: when a process dies holding it (killed, crashed),
// the system hands it to the next waiter as abandoned, and that waiter checks the memory
// and goes on; a semaphore would stay taken for ever and freeze every other client. The
// download flag keeps a semaphore, the kind the outside firmware tool opens by that name.
// Every wait has a limit.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qm8_hid_library {

enum class Qm8LockKind { Mutex, Semaphore };
enum class Qm8LockResult {
  Taken,
  Abandoned,  // taken; the last holder died holding it, so the memory may be half-written
  TimedOut,   // not taken
};

class Qm8NamedSection {
 public:
  // Far beyond any hold (a few table fields), short of a frozen program.
  static constexpr uint32_t kWaitLimitMs = 3000;

  // Runs under the hold of the lock in which Open created or opened the memory: created
  // tells whether the memory is new (zero-filled), abandoned whether the last holder died
  // holding the lock.
  using Setup = std::function<void(uint8_t* bytes, bool created, bool abandoned)>;

  explicit Qm8NamedSection(Qm8LockKind kind = Qm8LockKind::Mutex, uint32_t waitLimitMs = kWaitLimitMs)
      : kind_(kind), waitLimitMs_(waitLimitMs) {}
  ~Qm8NamedSection() { Close(); }
  Qm8NamedSection(const Qm8NamedSection&) = delete;
  Qm8NamedSection& operator=(const Qm8NamedSection&) = delete;

  // Creates or opens both objects and runs setup, all under one hold of the lock, so no
  // other opener sees new memory before setup has filled it. False, with nothing held, on
  // any failure (a lock of that name of the other kind, a wait that ran out).
  bool Open(const std::string& lockName, const std::string& memoryName, size_t bytes, bool& created,
            const Setup& setup = nullptr);
  // Closing does not release a lock this thread holds (as the system's own handles).
  void Close();
  bool IsOpen() const { return memory_ != nullptr; }

  // Waits at most the section's limit; TimedOut also when the section is not open.
  Qm8LockResult Lock();
  // Only after a Lock that did not time out, on the same thread for a mutex.
  void Unlock();
  uint8_t* Bytes() const { return memory_; }
  size_t Size() const { return size_; }

 private:
  const Qm8LockKind kind_;
  const uint32_t waitLimitMs_;
  void* lock_ = nullptr;
  void* mapping_ = nullptr;
  uint8_t* memory_ = nullptr;
  size_t size_ = 0;
};

#ifndef _WIN32
// Natively a test may act at the moment a thread lets go of a named lock: hook(name)
// runs on that thread right after the release (null: none).
void Qm8SetLockReleasedHook(std::function<void(const std::string& lockName)> hook);
#endif

// Holds a section's lock for a scope, when the wait for it did not run out.
class Qm8SectionLock {
 public:
  explicit Qm8SectionLock(Qm8NamedSection& section) : section_(section), result_(section.Lock()) {}
  ~Qm8SectionLock() {
    if (Held()) section_.Unlock();
  }
  Qm8SectionLock(const Qm8SectionLock&) = delete;
  Qm8SectionLock& operator=(const Qm8SectionLock&) = delete;

  bool Held() const { return result_ != Qm8LockResult::TimedOut; }
  bool Abandoned() const { return result_ == Qm8LockResult::Abandoned; }

 private:
  Qm8NamedSection& section_;
  const Qm8LockResult result_;
};

}  // namespace qm8_hid_library
