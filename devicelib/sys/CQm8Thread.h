#pragma once
// The device library's thread base: one thread per object, started with a priority and
// ended by asking it to stop. It is never killed: a thread stopped in the middle of a call
// would leave a lock or the heap held, so Join waits for the body to return.
#include <atomic>
#include <cstdint>

namespace qm8_hid_library {

class CQm8Thread {
 public:
  enum Priority : int { kIdle = 0, kNormal = 1, kTimeCritical = 2 };

  CQm8Thread();
  virtual ~CQm8Thread();
  CQm8Thread(const CQm8Thread&) = delete;
  CQm8Thread& operator=(const CQm8Thread&) = delete;

  // True from Start until Stop has collected the thread.
  bool ThreadStarted() const { return started_; }
  // True on the thread this object started.
  bool OnOwnThread() const;

#ifdef _WIN32
  // A duplicate of the thread's handle, for a caller that wants to see it end; the
  // caller closes it. Null when no thread runs.
  void* DuplicateThreadHandle() const;
#endif

 protected:
  // Joins a running thread first, then starts ThreadBody with the stop flag clear.
  bool Start(Priority priority);
  // Sets the stop flag and waits, without limit, for the body to return. On the
  // object's own thread it only sets the flag: a later Stop from another thread (or the
  // destructor) collects the thread.
  void Stop();
  bool StopRequested() const { return stop_.load(std::memory_order_acquire); }
  void RequestStop() { stop_.store(true, std::memory_order_release); }

  virtual void ThreadBody() = 0;

 private:
#ifdef _WIN32
  static unsigned __stdcall ThreadEntry(void* self);
#else
  static void ThreadEntry(CQm8Thread* self);
#endif
  void Collect();

  std::atomic<bool> stop_{false};
  // Touched only by the threads that start and stop this one.
  bool started_ = false;
  void* handle_ = nullptr;             // owned: HANDLE on Windows, a std::thread otherwise
  std::atomic<uint64_t> threadId_{0};  // 0 while no thread runs
};

}  // namespace qm8_hid_library
