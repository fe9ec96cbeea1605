#include "os/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

namespace quillora::os {

Thread::Thread() = default;

Thread::~Thread() { join(); }

bool Thread::start(std::function<void()> body) {
  if (thread_.joinable()) return false;
  body_ = std::move(body);
  // std::thread reports a thread that cannot be created by throwing.
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::exception&) {
    body_ = nullptr;
    return false;
  }
  return true;
}

void Thread::join() {
  if (thread_.joinable()) thread_.join();
}

bool Thread::running() const { return thread_.joinable(); }

uint32_t Thread::currentId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

uint32_t Thread::setCurrentRaised(bool) { return 0; }

}  // namespace quillora::os
