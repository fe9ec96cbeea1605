// A thread that paints every period until it is stopped: the progress overlay keeps
// moving while the UI thread is busy with the backup or restore. stop waits for the
// thread, so nothing the painting reads may go before it. Start and stop on one thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace main {
namespace dialogs {

class PaintLoop {
 public:
  PaintLoop() = default;
  ~PaintLoop() { stop(); }
  PaintLoop(const PaintLoop&) = delete;
  PaintLoop& operator=(const PaintLoop&) = delete;

  // Calls paint on a new thread at once and then every period; false when it runs already.
  bool start(std::function<void()> paint, std::chrono::milliseconds period);
  // Ends the loop after the paint in progress and joins the thread; nothing when it
  // does not run.
  void stop();
  bool running() const { return thread_.joinable(); }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // under mutex_
};

}  // namespace dialogs
}  // namespace main
