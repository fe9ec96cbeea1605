// A live source's output pin: it pushes samples only while the graph runs. While paused
// it serves requests every millisecond and pushes nothing (a pause stops the picture
// and the sound, it does not queue them), so a stop or a run never waits for a frame.
// Its filter's pause returns only when no sample of it is on its way downstream.
#pragma once

#include "platform_windows/directshow/CritSec.h"
#include "platform_windows/directshow/Source.h"
#include "platform_windows/directshow/SourceStream.h"

namespace quillora::record {

class CLiveSourceStream : public directshow::CSourceStream {
 public:
  // From FillBuffer: no sample now, a request is pending (the sample is not delivered).
  static constexpr HRESULT kRequestPending = MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_ITF, 0x251);

  CLiveSourceStream(const wchar_t* name, directshow::CSource* filter) : CSourceStream(name, filter) {}

  // Returns once no sample is being delivered; none starts while the filter is not running.
  void waitForDelivery() { directshow::CAutoLock wait(&deliveryLock_); }

 protected:
  HRESULT DoBufferProcessingLoop() override;
  // Once a millisecond while the graph is paused, on the streaming thread.
  virtual void WhilePaused() {}
  // The filter's stream time (0 without a clock or before the run).
  REFERENCE_TIME StreamTime() const;
  // A graph runs its filters a little ahead of the start it gives them: waits for that
  // start, as frames taken before it would all carry time 0; false on a pending request.
  bool WaitForStreamStart();
  // Filters without the filter lock (the streaming and capture threads must not take it).
  directshow::CSource* source() const { return source_; }

 private:
  directshow::CCritSec deliveryLock_;  // held while a sample goes downstream
};

// The filter side: reads the stream time for its pins.
class CLiveSource : public directshow::CSource {
 public:
  CLiveSource(const wchar_t* name, REFCLSID clsid) : CSource(name, clsid) {}
  // Returns when no pin delivers any more. A graph pauses and stops the filters below
  // first: a sample still on its way would meet a stopped filter (Wine's AVI compressor
  // then frees its codec's state under the frame it compresses).
  STDMETHODIMP Pause() override;
  // Negative between the run and the start time the graph gave.
  REFERENCE_TIME streamTime() const;
};

}  // namespace quillora::record
