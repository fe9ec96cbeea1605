// The sound source filter of the AVI road: one output pin "Qm8SoundSourcePin" that
// delivers the system's sound (loopback of the default playback device) or the default
// microphone as 16-bit PCM, time-stamped on the graph's stream time. A capture thread of
// its own polls the device into a 1 MiB buffer; the streaming thread empties it into
// each sample. Paused, the buffer is kept empty and the next sample starts a new time
// line at the stream time.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <strmif.h>

#include <atomic>
#include <memory>

#include "platform/record/avi/SoundBuffer.h"
#include "platform/record/avi/SoundTimeline.h"
#include "platform_windows/avirecord/LiveSourceStream.h"
#include "platform_windows/avirecord/SoundCapture.h"
#include "platform_windows/directshow/CritSec.h"

namespace quillora::record {

class CDSSoundSource;

class CDSSoundSourcePin : public CLiveSourceStream {
 public:
  CDSSoundSourcePin(CDSSoundSource* filter, bool microphone, std::unique_ptr<SoundCapture> capture);
  ~CDSSoundSourcePin() override;

  // One type: the stream format (16-bit PCM at the device's rate and channels).
  HRESULT GetMediaType(int position, directshow::CMediaType* type) override;
  HRESULT CheckMediaType(const directshow::CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  const WAVEFORMATEX& streamFormat() const { return format_; }
  void stopCapture();

  // Public for the tests: a sample as the streaming thread fills it.
  HRESULT FillBuffer(IMediaSample* sample) override;
  // One poll of the device into the buffer (the capture thread's step).
  void captureStep();
  // Empties the buffer into data (room bytes); E_FAIL once stopped.
  HRESULT takeBuffer(BYTE* data, size_t room, size_t* size);

 protected:
  HRESULT OnThreadCreate() override;
  HRESULT OnThreadDestroy() override;
  void WhilePaused() override;

 private:
  HRESULT startCapture();
  void resetBuffer();
  bool filterPaused() const;
  static DWORD WINAPI captureThread(void* self);
  void joinCaptureThread();

  CDSSoundSource* filter_;
  bool microphone_;
  std::unique_ptr<SoundCapture> capture_;
  WAVEFORMATEX format_ = {};
  directshow::CCritSec sampleLock_;  // the time line; taken before bufferLock_
  avi::SoundTimeline timeline_;
  directshow::CCritSec bufferLock_;
  avi::SoundBuffer buffer_;
  directshow::CCritSec captureLock_;  // starting and stopping the capture
  std::atomic<bool> stopRequested_{true};
  bool captureStarted_ = false;
  HANDLE mmcssTask_ = nullptr;
  HANDLE thread_ = nullptr;  // the capture thread
};

class CDSSoundSource : public CLiveSource {
 public:
  // With one reference, for the caller to release; result S_OK.
  static CDSSoundSource* create(HRESULT* result, bool microphone,
                                std::unique_ptr<SoundCapture> capture = makeWasapiCapture());

  // The capture stops before the streaming thread is asked to.
  STDMETHODIMP Stop() override;
  // A live source: VFW_S_CANT_CUE when paused.
  STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;

  CDSSoundSourcePin* pin() { return pin_; }

 private:
  CDSSoundSource();
  CDSSoundSourcePin* pin_ = nullptr;  // owned by the pin list
};

}  // namespace quillora::record
