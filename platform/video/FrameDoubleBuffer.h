// Two frame buffers shared between a camera's streaming thread (the writer) and the
// drawing thread. Each buffer is free, being written, ready or being shown; the states
// change only under the lock, while pixels are copied outside it into or out of a buffer
// that its state gives to one thread alone. A newer frame replaces a ready one that was
// not shown yet; with both buffers being written or shown, a frame is dropped.
#pragma once

#include <cstdint>
#include <functional>

#include "os/Mutex.h"
#include "platform/video/FrameStore.h"
#include "platform/video/SafeDib.h"

namespace quillora::video {

enum class BufferState : int32_t { Free = 0, Writing = 1, Ready = 2, Shown = 3 };

class FrameDoubleBuffer : public SafeDib {
 public:
  // store: not owned, outlives this. onReady runs on the writer's thread after a frame
  // became ready, outside the lock (a page invalidates its preview there).
  explicit FrameDoubleBuffer(FrameStore& store, std::function<void()> onReady = {});

  VideoFrame* lockBuffer(int32_t width, int32_t height) override;
  void unlockBuffer(VideoFrame* frame) override;

  // The drawing side: the ready buffer (buffer 0 first), now being shown, or null.
  const VideoFrame* takeReady();
  // Gives a buffer from takeReady back (free).
  void releaseShown(const VideoFrame* frame);

  BufferState state(int slot);

 private:
  int slotOf(const VideoFrame* frame) const;

  FrameStore& store_;
  std::function<void()> onReady_;
  os::Mutex lock_;
  BufferState states_[2] GUARDED_BY(lock_) = {BufferState::Free, BufferState::Free};
  // A buffer's description changes only while its state gives it to the writer.
  VideoFrame frames_[2];
};

}  // namespace quillora::video
