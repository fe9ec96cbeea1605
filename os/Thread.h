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
  Thread();
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // False when a thread is already running here or none could be created.
  bool start(std::function<void()> body);
  // Waits for the thread to end; does nothing when none was started.
  void join();
  bool running() const;

  static uint32_t currentId();

 private:
  std::function<void()> body_;
#ifdef _WIN32
  void* handle_;  // owned
  static unsigned __stdcall entry(void* self);
#else
  std::thread thread_;
#endif
};

}  // namespace quillora::os
