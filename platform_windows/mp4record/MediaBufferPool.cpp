/*
 * Lends out equal-sized media buffers, made early by prepare() or on demand by take(), telling a
 * free one by its reference count and dropping only the pool's own references at the end, so a
 * buffer still held elsewhere outlives the pool.
 */
#include "platform_windows/mp4record/MediaBufferPool.h"

#include <cstring>
#include <utility>

namespace quillora::record {

MediaBufferPool::MediaBufferPool(Create create, DWORD size, size_t capacity)
    : create_(std::move(create)), size_(size), capacity_(capacity) {
  buffers_.reserve(capacity_);
}

MediaBufferPool::~MediaBufferPool() {
  for (IMFMediaBuffer* buffer : buffers_) buffer->Release();
}

void MediaBufferPool::prepare() {
  while (buffers_.size() < capacity_) {
    IMFMediaBuffer* made = nullptr;
    if (FAILED(create_(size_, &made))) return;
    ++made_;
    BYTE* bytes = nullptr;
    DWORD length = 0;
    // A new buffer's current length is 0, so the maximum length is asked for and cleared.
    if (SUCCEEDED(made->Lock(&bytes, &length, nullptr))) {
      memset(bytes, 0, length);
      made->Unlock();
    }
    made->SetCurrentLength(size_);
    buffers_.push_back(made);
  }
}

HRESULT MediaBufferPool::take(IMFMediaBuffer** buffer) {
  if (buffer == nullptr) return E_POINTER;
  *buffer = nullptr;
  for (IMFMediaBuffer* pooled : buffers_) {
    // Only the pool's reference left: whoever had it is done with it, and nobody else
    // can take a new one.
    pooled->AddRef();
    // Release() returns the count left: 1 is the pool's own, 2 means one outside holder.
    if (pooled->Release() == 1) {
      pooled->AddRef();
      pooled->SetCurrentLength(size_);
      *buffer = pooled;
      return S_OK;
    }
  }
  IMFMediaBuffer* made = nullptr;
  const HRESULT hr = create_(size_, &made);
  if (FAILED(hr)) return hr;
  ++made_;
  made->SetCurrentLength(size_);
  if (buffers_.size() < capacity_) {
    made->AddRef();
    buffers_.push_back(made);
  }
  *buffer = made;
  return S_OK;
}

}  // namespace quillora::record
