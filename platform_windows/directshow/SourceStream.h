// The push source's output pin with its streaming thread. The thread is made when the
// filter leaves the stopped state and ends when it stops (the filter's Stop returns
// only after the thread has ended); in between it fills and delivers samples until a
// request comes. Every request waits for the thread's reply for a bounded time.
#pragma once

#include "platform_windows/directshow/AMThread.h"
#include "platform_windows/directshow/BaseOutputPin.h"

namespace quillora::directshow {

class CSource;

class CSourceStream : public CBaseOutputPin, public CAMThread {
 public:
  enum Command : DWORD { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

  CSourceStream(const wchar_t* name, CSource* filter);
  ~CSourceStream() override;

  HRESULT Active() override;
  HRESULT Inactive() override;
  HRESULT Run(REFERENCE_TIME start) override;

  // Connections are made with the types of GetMediaType; CheckMediaType takes those.
  HRESULT CheckMediaType(const CMediaType* type) override;

  // Asks the streaming thread to stop and exit and waits for its end; nothing without one.
  void EndThread();

 protected:
  // The sample to deliver: S_OK delivers it, S_FALSE ends the stream (end of stream is
  // sent downstream), an error ends it and tells the graph (EC_ERRORABORT). A wait in
  // here leaves as soon as CheckRequest sees a request, or a stop would wait for it.
  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }
  // Delivers until a stop or exit request, the end of the stream or a refusal downstream.
  virtual HRESULT DoBufferProcessingLoop();
  // For FillBuffer: waits for the filter to run; false as soon as a request is pending,
  // as a graph stopped before it ran would otherwise wait for this wait.
  bool WaitForRunning();

  DWORD ThreadProc() override;

  CSource* source_;  // not owned: the pin's filter
};

}  // namespace quillora::directshow
