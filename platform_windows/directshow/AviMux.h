// The AVI multiplexer: a video input pin, an optional PCM sound input pin and one byte
// stream output pin for the file writer, whose IStream it writes an OpenDML AVI file
// through (the portable AviWriter). The file's headers are written when the filter
// first pauses; every sample becomes a chunk as it arrives; the indexes are written at
// the end of all connected streams or at Stop, whichever comes first, and the file is
// committed then. A failed write stops the multiplexer (the file is cut to its last
// whole second) and tells the graph (EC_ERRORABORT).
#pragma once

#include <atomic>
#include <memory>

#include "platform/record/avi/AviWriter.h"
#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/BaseInputPin.h"
#include "platform_windows/directshow/BaseOutputPin.h"
#include "platform_windows/directshow/StreamAviSink.h"

namespace quillora::directshow {

class CAviMux;

class CAviMuxInputPin : public CBaseInputPin {
 public:
  CAviMuxInputPin(CAviMux* mux, CCritSec* lock, bool sound);

  // Video: VIDEOINFOHEADER types; sound: PCM in a WAVEFORMATEX.
  HRESULT CheckMediaType(const CMediaType* type) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;

  bool ended() const { return ended_; }
  void setEnded(bool ended) { ended_ = ended; }

 private:
  CAviMux* mux_;  // not owned: the pin's filter
  bool sound_;
  std::atomic<bool> ended_{false};
};

class CAviMuxOutputPin : public CBaseOutputPin {
 public:
  CAviMuxOutputPin(CAviMux* mux, CCritSec* lock);
  ~CAviMuxOutputPin() override;

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;

  IStream* stream() const { return stream_; }  // not AddRef'd; null unless connected

 private:
  IStream* stream_ = nullptr;  // owned reference: the peer pin's
};

class CAviMux : public CBaseFilter {
 public:
  // With one reference, for the caller to release.
  static CAviMux* create();
  ~CAviMux() override;

  STDMETHODIMP Pause() override;
  STDMETHODIMP Stop() override;

  int GetPinCount() override { return 3; }
  CBasePin* GetPin(int index) override;
  CAviMuxInputPin* videoPin() { return video_.get(); }
  CAviMuxInputPin* soundPin() { return sound_.get(); }

  // From the input pins, on their streaming threads.
  HRESULT receive(bool sound, IMediaSample* sample);
  void endOfStream();

  // Of the file last written (for the owner's state and the tests).
  uint64_t videoFrames();
  bool writeFailed();

 private:
  CAviMux();
  HRESULT startFile();
  // Writes the indexes and commits the file, once; under writeLock_.
  void finishFile();

  CCritSec filterLock_;
  CCritSec writeLock_;  // the writer and sink below, taken by each sample
  std::unique_ptr<CAviMuxInputPin> video_;
  std::unique_ptr<CAviMuxInputPin> sound_;
  std::unique_ptr<CAviMuxOutputPin> out_;
  std::unique_ptr<StreamAviSink> sink_;
  std::unique_ptr<avi::AviWriter> writer_;
  bool finished_ = true;
  bool failed_ = false;
  uint64_t frames_ = 0;
};

}  // namespace quillora::directshow
