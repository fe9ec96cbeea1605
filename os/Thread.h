// A joinable thread (a Win32 thread on Windows). The destructor joins a thread that
// is still running, so a thread never outlives the object that started it.
#pragma once

#include <cstdint>
#include <functional>
#ifndef _WIN32
#include <thread>
#endif

namespace quillora::os {

class Thread {
 public:
  // Told the text of an exception that ended a thread's procedure.
  using FailureReport = void (*)(const char* what);

  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is already running here or none could be created. An exception
  // that leaves body ends this thread only: it is reported (setFailureReport) and the
  // thread ends as if body had returned.
  bool start(std::function<void()> body);
  // Waits for the thread to end; does nothing when none was started.
  void join();
  bool running() const;

  static uint32_t currentId();
  // Raises the calling thread while raised, so that its wakes preempt the machine's other
  // threads on a loaded machine (the ink worker while a contact is down); false gives it
  // back what it had. 0, or the system's error code when that could not be set. Windows
  // raises its priority above normal; Linux, where that needs a privilege, gives it the
  // shortest time slice instead (kernels from 6.12 act on it).
  static uint32_t setCurrentRaised(bool raised);
  // Where the exceptions that end thread procedures go; null restores the default, a
  // line on the standard error. Any thread. The trace installs its own (platform/Log).
  static void setFailureReport(FailureReport report);

 private:
  // Runs body_ and reports what it throws.
  void run();

  std::function<void()> body_;
#ifdef _WIN32
  void* handle_;  // owned
  static unsigned __stdcall entry(void* self);
#else
  std::thread thread_;
#endif
};

}  // namespace quillora::os
