#include "platform/video/FrameDoubleBuffer.h"

#include <utility>

namespace quillora::video {

FrameDoubleBuffer::FrameDoubleBuffer(FrameStore& store, std::function<void()> onReady)
    : store_(store), onReady_(std::move(onReady)) {}

int FrameDoubleBuffer::slotOf(const VideoFrame* frame) const {
  if (frame == &frames_[0]) return 0;
  if (frame == &frames_[1]) return 1;
  return -1;
}

VideoFrame* FrameDoubleBuffer::lockBuffer(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  int slot = -1;
  {
    os::MutexLock hold(lock_);
    for (BufferState wanted : {BufferState::Free, BufferState::Ready}) {
      for (int i = 0; i < 2 && slot < 0; ++i) {
        if (states_[i] == wanted) slot = i;
      }
      if (slot >= 0) break;
    }
    if (slot < 0) return nullptr;
    states_[slot] = BufferState::Writing;
  }
  VideoFrame& frame = frames_[slot];
  if (frame.bits == nullptr || frame.width != width || frame.height != height) {
    // Made anew outside the lock: the buffer is the writer's alone now. A failure gives it
    // back at once, or it would stay "being written" and every later frame would have
    // only the other buffer.
    if (!store_.create(slot, width, height, frame)) {
      frame = VideoFrame{};
      os::MutexLock hold(lock_);
      states_[slot] = BufferState::Free;
      return nullptr;
    }
  }
  return &frame;
}

void FrameDoubleBuffer::unlockBuffer(VideoFrame* frame) {
  const int slot = slotOf(frame);
  if (slot < 0) return;
  {
    os::MutexLock hold(lock_);
    if (states_[slot] != BufferState::Writing) return;
    states_[slot] = BufferState::Ready;
    // Only the newest frame stays ready.
    if (states_[1 - slot] == BufferState::Ready) states_[1 - slot] = BufferState::Free;
  }
  if (onReady_) onReady_();
}

const VideoFrame* FrameDoubleBuffer::takeReady() {
  os::MutexLock hold(lock_);
  for (int i = 0; i < 2; ++i) {
    if (states_[i] == BufferState::Ready) {
      states_[i] = BufferState::Shown;
      return &frames_[i];
    }
  }
  return nullptr;
}

void FrameDoubleBuffer::releaseShown(const VideoFrame* frame) {
  const int slot = slotOf(frame);
  if (slot < 0) return;
  os::MutexLock hold(lock_);
  if (states_[slot] == BufferState::Shown) states_[slot] = BufferState::Free;
}

BufferState FrameDoubleBuffer::state(int slot) {
  os::MutexLock hold(lock_);
  return states_[slot & 1];
}

}  // namespace quillora::video
