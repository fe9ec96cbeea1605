// The recording's sound between its capture thread and the file: the capture thread puts
// each packet in and never waits (the file's writer may be busy with a video frame's
// encode); a writer thread of its own takes them out in order. The queue holds at most a
// bound of sound time (2 s): a packet that does not fit is dropped and counted, and the
// gap it leaves becomes silence in the framer, so the sound after it keeps its time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace quillora::media {

template <class T>
class AudioQueue {
 public:
  // 2 s in 100-ns units.
  static constexpr int64_t kDefaultBound = 20'000'000;

  explicit AudioQueue(int64_t bound = kDefaultBound) : bound_(bound) {}

  // Never blocks. False when the packet does not fit in the bound or the queue is closed:
  // the caller keeps it (and frees it). A negative duration counts as 0.
  bool push(T item, int64_t duration) {
    if (duration < 0) duration = 0;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (closed_ || held_ + duration > bound_) {
        ++dropped_;
        return false;
      }
      held_ += duration;
      items_.push_back({std::move(item), duration});
    }
    ready_.notify_one();
    return true;
  }

  // The oldest packet; waits for one. Nothing once the queue is closed and empty.
  std::optional<T> pop() {
    std::unique_lock<std::mutex> hold(mutex_);
    ready_.wait(hold, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    Entry entry = std::move(items_.front());
    items_.pop_front();
    held_ -= entry.duration;
    return std::optional<T>(std::move(entry.item));
  }

  // No more pushes; pop hands out what is left, then nothing.
  void close() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

  // Open again with no drops counted, for a new recording; call it once pop gave nothing.
  void reopen() {
    std::lock_guard<std::mutex> hold(mutex_);
    items_.clear();
    held_ = 0;
    dropped_ = 0;
    closed_ = false;
  }

  uint64_t dropped() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return dropped_;
  }
  int64_t held() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return held_;
  }

 private:
  struct Entry {
    T item;
    int64_t duration;
  };

  const int64_t bound_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Entry> items_;
  int64_t held_ = 0;
  uint64_t dropped_ = 0;
  bool closed_ = false;
};

}  // namespace quillora::media
