// A few media buffers of one size, used again frame after frame: a fresh buffer of a
// 1080p frame (8 MB) costs more than the frame's own work, its pages touched anew each
// time. A buffer is handed out again only once nobody else holds it (its reference count
// back to the pool's one), so a sink writer that keeps samples queued is never written
// under; when every pooled buffer is still held, a buffer outside the pool is made.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfobjects.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace quillora::record {

class MediaBufferPool {
 public:
  using Create = std::function<HRESULT(DWORD size, IMFMediaBuffer** buffer)>;
  static constexpr size_t kDefaultCapacity = 3;

  MediaBufferPool(Create create, DWORD size, size_t capacity = kDefaultCapacity);
  ~MediaBufferPool();
  MediaBufferPool(const MediaBufferPool&) = delete;
  MediaBufferPool& operator=(const MediaBufferPool&) = delete;

  // A buffer of at least size bytes that no one else holds, its current length size,
  // with a reference for the caller; the creator's failure as it came.
  HRESULT take(IMFMediaBuffer** buffer);
  // Makes the pool's buffers now, each page touched once, so no frame pays for a buffer's
  // first use (a fresh 1080p buffer under Wine costs a fifth of a second). Stops at the
  // first failure: a frame then makes its buffer as ever.
  void prepare();

  DWORD size() const { return size_; }
  // Buffers made so far, pooled or not.
  size_t made() const { return made_; }

 private:
  Create create_;
  DWORD size_;
  size_t capacity_;
  size_t made_ = 0;
  std::vector<IMFMediaBuffer*> buffers_;  // one reference each
};

}  // namespace quillora::record
