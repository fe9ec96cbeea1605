/*
 * Runs a paint callback on its own thread, with stopping_ and wake_ carrying the request to end.
 */
#include "main/dialogs/notedatabase/PaintLoop.h"

#include <utility>

namespace main {
namespace dialogs {

bool PaintLoop::start(std::function<void()> paint, std::chrono::milliseconds period) {
  if (thread_.joinable()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  thread_ = std::thread([this, paint = std::move(paint), period] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      // Painting happens unlocked, so stop can set the flag meanwhile; the wait's predicate then
      // sees it even if the notification came earlier.
      lock.unlock();
      paint();
      lock.lock();
      wake_.wait_for(lock, period, [this] { return stopping_; });
    }
  });
  return true;
}

void PaintLoop::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace dialogs
}  // namespace main
