#include "os/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

namespace {

// The kernel's sched_attr as its first version has it (48 bytes).
struct SchedulingAttributes {
  uint32_t size;
  uint32_t policy;
  uint64_t flags;
  int32_t nice;
  uint32_t priority;
  uint64_t runtime;
  uint64_t deadline;
  uint64_t period;
};
static_assert(sizeof(SchedulingAttributes) == 48);

// The shortest slice a normal thread may ask for. A thread with a shorter slice than the
// running one preempts it when woken, where the default slice would let it wait a tick.
constexpr uint64_t kRaisedSliceNs = 100000;

}  // namespace

uint32_t Thread::setCurrentRaised(bool raised) {
#if defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
  // Linux: no priority above the others without a privilege, but a short slice, which
  // kernels before 6.12 ignore for normal threads. Keeps the thread's policy and nice.
  SchedulingAttributes attributes{};
  if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return static_cast<uint32_t>(errno);
  attributes.size = sizeof attributes;
  attributes.flags = 0;
  attributes.runtime = raised ? kRaisedSliceNs : 0;
  if (syscall(SYS_sched_setattr, 0, &attributes, 0) != 0) return static_cast<uint32_t>(errno);
#else
  (void)raised;
#endif
  return 0;
}

}  // namespace quillora::os
