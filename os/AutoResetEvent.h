// Unnamed auto-reset event: a successful wait consumes the signal. Also serves as a
// lock that is not re-entrant (wait takes it, set gives it back).
#pragma once

#include <cstdint>
#ifndef _WIN32
#include <condition_variable>
#include <mutex>
#endif

#include "os/Mutex.h"

namespace quillora::os {

class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool signalled);
  ~AutoResetEvent();
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void set();
  // True when the signal was taken within timeoutMs (kWaitForever: no limit).
  bool wait(uint32_t timeoutMs = kWaitForever);

 private:
#ifdef _WIN32
  void* handle_;  // owned
#else
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_;
#endif
};

}  // namespace quillora::os
