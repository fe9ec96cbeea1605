// The screen recording's frames between the capture thread and the encoding writer: a
// few frames at most, so a slow encode holds back neither the copies' timing nor memory.
// The capture thread asks for room before it copies (a full queue drops that frame
// without the copy's cost) and never waits; the writer thread takes the frames in order
// and waits for them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace quillora::media {

template <class T>
class FrameQueue {
 public:
  explicit FrameQueue(size_t capacity) : capacity_(capacity ? capacity : 1) {}

  // Room for one more frame now (only the capture thread pushes, so it stays).
  bool hasRoom() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return !closed_ && items_.size() < capacity_;
  }

  // Never blocks. False when full or closed: the caller keeps the frame, counted as dropped.
  bool push(T item) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (closed_ || items_.size() >= capacity_) {
        ++dropped_;
        return false;
      }
      items_.push_back(std::move(item));
      if (items_.size() > deepest_) deepest_ = items_.size();
    }
    ready_.notify_one();
    return true;
  }

  // A frame the capture thread passed over for lack of room.
  void countDropped() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++dropped_;
  }

  // The oldest frame; waits for one. Nothing once the queue is closed and empty.
  std::optional<T> pop() {
    std::unique_lock<std::mutex> hold(mutex_);
    ready_.wait(hold, [&] { return closed_ || !items_.empty(); });
    if (items_.empty()) return std::nullopt;
    T item = std::move(items_.front());
    items_.pop_front();
    return std::optional<T>(std::move(item));
  }

  // No more pushes; pop hands out what is left, then nothing.
  void close() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

  size_t capacity() const { return capacity_; }
  uint64_t dropped() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return dropped_;
  }
  // The most frames it held at once.
  size_t deepest() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return deepest_;
  }

 private:
  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> items_;
  uint64_t dropped_ = 0;
  size_t deepest_ = 0;
  bool closed_ = false;
};

}  // namespace quillora::media
