#include "devicelib/sys/CQm8Thread.h"

#include <functional>
#include <thread>

namespace qm8_hid_library {

namespace {
uint64_t IdOf(std::thread::id id) { return std::hash<std::thread::id>()(id) | 1u; }
}  // namespace

CQm8Thread::CQm8Thread() = default;

CQm8Thread::~CQm8Thread() { Stop(); }

void CQm8Thread::ThreadEntry(CQm8Thread* self) { self->ThreadBody(); }

bool CQm8Thread::OnOwnThread() const {
  return threadId_.load(std::memory_order_acquire) == IdOf(std::this_thread::get_id());
}

// Natively the priority is not set: the tests run unprivileged, and only the timing of
// the real device needs it.
bool CQm8Thread::Start(Priority) {
  Stop();
  stop_.store(false, std::memory_order_release);
  // Both threads publish the same id, so the body's OnOwnThread holds from its first line.
  auto* thread = new std::thread([this] {
    threadId_.store(IdOf(std::this_thread::get_id()), std::memory_order_release);
    ThreadEntry(this);
  });
  threadId_.store(IdOf(thread->get_id()), std::memory_order_release);
  handle_ = thread;
  started_ = true;
  return true;
}

void CQm8Thread::Stop() {
  RequestStop();
  if (!started_ || OnOwnThread()) return;
  static_cast<std::thread*>(handle_)->join();
  Collect();
}

void CQm8Thread::Collect() {
  delete static_cast<std::thread*>(handle_);
  handle_ = nullptr;
  started_ = false;
  threadId_.store(0, std::memory_order_release);
}

}  // namespace qm8_hid_library
