// A push source for tests: 16-bit PCM in packets of 1/25 s, a ramp per channel,
// optionally ending after a number of packets, optionally waiting for the graph to run
// before its first packet (as a live sound source does).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform_windows/directshow/Source.h"
#include "platform_windows/directshow/SourceStream.h"

namespace quillora::directshow::fake {

struct FakePcmOptions {
  uint16_t channels = 2;
  uint32_t samplesPerSec = 8000;
  uint32_t packets = 0;  // before the end of the stream; 0: no end
  bool waitForRun = false;
};

class FakePcmStream : public CSourceStream {
 public:
  FakePcmStream(CSource* filter, const FakePcmOptions& options);

  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  long packetBytes() const;
  uint32_t delivered() const { return packets_.load(); }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadStartPlay() override;

 private:
  FakePcmOptions options_;
  std::atomic<uint32_t> packets_{0};
  bool waited_ = false;
  REFERENCE_TIME next_ = 0;
};

class FakePcmSource : public CSource {
 public:
  // With one reference, for the caller to release.
  static FakePcmSource* create(const FakePcmOptions& options = {});
  FakePcmStream* stream() { return stream_; }

 private:
  explicit FakePcmSource(const FakePcmOptions& options);
  FakePcmStream* stream_;  // owned by the filter's pin list
};

}  // namespace quillora::directshow::fake
