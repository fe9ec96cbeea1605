/*
 * Runs the streaming thread's loop and keeps it in step with the filter's state. The loop takes an
 * empty sample, has FillBuffer fill it and delivers it under deliveryLock_. Pause uses the same
 * lock to wait out a delivery, and the stream time comes from the graph's clock less the start
 * time.
 */
#include "platform_windows/avirecord/LiveSourceStream.h"

#include <evcode.h>

namespace quillora::record {

REFERENCE_TIME CLiveSource::streamTime() const {
  if (!IsRunning() || clock_ == nullptr) return 0;
  REFERENCE_TIME now = 0;
  if (FAILED(clock_->GetTime(&now))) return 0;
  return now - start_;
}

STDMETHODIMP CLiveSource::Pause() {
  const HRESULT hr = CSource::Pause();
  // The base call comes first: once the filter is no longer running, the loop starts no new
  // delivery, so taking each pin's lock once is enough.
  for (int i = 0; i < GetPinCount(); ++i) {
    if (auto* pin = dynamic_cast<CLiveSourceStream*>(GetPin(i))) pin->waitForDelivery();
  }
  return hr;
}

REFERENCE_TIME CLiveSourceStream::StreamTime() const {
  const REFERENCE_TIME time = static_cast<const CLiveSource*>(source_)->streamTime();
  return time > 0 ? time : 0;
}

bool CLiveSourceStream::WaitForStreamStart() {
  DWORD command;
  while (static_cast<const CLiveSource*>(source_)->streamTime() < 0) {
    if (CheckRequest(&command)) return false;
    Sleep(1);
  }
  return true;
}

HRESULT CLiveSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  for (;;) {
    DWORD command;
    while (!CheckRequest(&command)) {
      if (!source_->IsRunning()) {
        WhilePaused();
        Sleep(1);
        continue;
      }
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr) || sample == nullptr) {
        // Decommitted: a stop is on its way.
        Sleep(1);
        continue;
      }
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        directshow::CAutoLock delivering(&deliveryLock_);
        // The state is read again under the lock. Checked before it, a pause could slip in between
        // and return while this sample still goes out.
        if (!source_->IsRunning()) {
          sample->Release();  // paused while it was filled: dropped like the frames of the pause
          continue;
        }
        hr = Deliver(sample);
        sample->Release();
        if (hr != S_OK) return S_OK;  // downstream stopped or failed: wait for the next request
      } else if (hr == kRequestPending) {
        sample->Release();
      } else if (hr == S_FALSE) {
        sample->Release();
        DeliverEndOfStream();
        return S_OK;
      } else {
        sample->Release();
        DeliverEndOfStream();
        source_->NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
      }
    }
    // CheckRequest only peeks, so a stop or exit stays pending for ThreadProc; the other commands
    // are taken and answered below.
    if (command == CMD_STOP || command == CMD_EXIT) return S_OK;  // answered by ThreadProc
    GetRequest();
    if (command == CMD_PAUSE) {
      Reply(S_OK);
      return S_OK;
    }
    Reply(command == CMD_RUN ? S_OK : E_UNEXPECTED);
  }
}

}  // namespace quillora::record
