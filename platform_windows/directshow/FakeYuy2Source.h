// A push source for tests: YUY2 frames (or another type, to be refused) of a known
// pattern on its own streaming thread, optionally cut short.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>
#include <uuids.h>

#include <atomic>
#include <cstdint>

#include "platform_windows/directshow/Source.h"
#include "platform_windows/directshow/SourceStream.h"

namespace quillora::directshow::fake {

struct FakeSourceOptions {
  int32_t width = 64;
  int32_t height = 48;
  GUID subtype = MEDIASUBTYPE_YUY2;
  WORD bitCount = 16;
  long shortBy = 0;  // bytes left off each sample's data length
};

// The pattern's Y, U and V at pixel x of row y (rows from the top); U and V are shared
// by the pixel pair x / 2.
void patternYuv(int32_t x, int32_t y, uint8_t* luma, uint8_t* u, uint8_t* v);

class FakeYuy2Stream : public CSourceStream {
 public:
  FakeYuy2Stream(CSource* filter, const FakeSourceOptions& options);

  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  long frameBytes() const;
  uint32_t delivered() const { return filled_.load(); }
  uint32_t threadsStarted() const { return threads_.load(); }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;

 private:
  FakeSourceOptions options_;
  std::atomic<uint32_t> filled_{0};
  std::atomic<uint32_t> threads_{0};
  REFERENCE_TIME next_ = 0;
};

class FakeYuy2Source : public CSource {
 public:
  // With one reference, for the caller to release.
  static FakeYuy2Source* create(const FakeSourceOptions& options = {});
  FakeYuy2Stream* stream() { return stream_; }

 private:
  explicit FakeYuy2Source(const FakeSourceOptions& options);
  FakeYuy2Stream* stream_;  // owned by the filter's pin list
};

}  // namespace quillora::directshow::fake
