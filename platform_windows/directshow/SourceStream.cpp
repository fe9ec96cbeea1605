/*
 * Runs the pin's streaming thread and the command exchange that steers it. Active creates the
 * thread and sends CMD_INIT and CMD_PAUSE; Run sends CMD_RUN, and EndThread sends CMD_STOP and
 * CMD_EXIT. ThreadProc answers these and hands over to DoBufferProcessingLoop, which fills and
 * delivers samples while it polls for the next request.
 */
#include "platform_windows/directshow/SourceStream.h"

#include <evcode.h>

#include "platform_windows/directshow/Source.h"

namespace quillora::directshow {

CSourceStream::CSourceStream(const wchar_t* name, CSource* filter)
    : CBaseOutputPin(name, filter, filter->stateLock()), source_(filter) {}

CSourceStream::~CSourceStream() { EndThread(); }

void CSourceStream::EndThread() {
  if (!ThreadExists()) return;
  // The stop brings the thread out of the delivery loop and back to ThreadProc, where the exit
  // then ends it.
  CallWorker(CMD_STOP);
  CallWorker(CMD_EXIT);
  Close();
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  // The search ends at the first index GetMediaType refuses, so an override must refuse some index
  // or an unknown type would loop forever.
  for (int i = 0;; ++i) {
    CMediaType offered;
    if (GetMediaType(i, &offered) != S_OK) return E_FAIL;
    if (offered == *type) return S_OK;
  }
}

HRESULT CSourceStream::Active() {
  CAutoLock lock(lock_);
  if (ThreadExists()) return S_FALSE;  // already active (a pause after a run)
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (!Create()) {
    CBaseOutputPin::Inactive();
    return E_FAIL;
  }
  // The reply to CMD_INIT carries the result of OnThreadCreate. CMD_PAUSE already starts delivery,
  // before the filter runs.
  hr = CallWorker(CMD_INIT);
  if (SUCCEEDED(hr)) hr = CallWorker(CMD_PAUSE);
  if (FAILED(hr)) {
    // Inactive takes lock_ again on this same thread, so the lock has to be recursive.
    Inactive();
    return hr;
  }
  return S_OK;
}

HRESULT CSourceStream::Inactive() {
  CAutoLock lock(lock_);
  // Decommitting first lets a thread waiting in GetBuffer see the stop request.
  const HRESULT hr = CBaseOutputPin::Inactive();
  EndThread();
  return hr;
}

HRESULT CSourceStream::Run(REFERENCE_TIME) {
  if (!ThreadExists()) return E_UNEXPECTED;
  return CallWorker(CMD_RUN);
}

DWORD CSourceStream::ThreadProc() {
  DWORD command;
  do {
    command = GetRequest();
    if (command == CMD_EXIT) {
      Reply(S_OK);
      return 0;
    }
    if (command != CMD_INIT) Reply(E_UNEXPECTED);
  } while (command != CMD_INIT);

  HRESULT hr = OnThreadCreate();
  if (FAILED(hr)) {
    // Cleanup is done before the reply, so it has finished when Active learns of the failure.
    OnThreadDestroy();
    Reply(hr);
    return 1;
  }
  Reply(S_OK);

  for (;;) {
    command = GetRequest();
    switch (command) {
      case CMD_EXIT:
        Reply(S_OK);
        OnThreadDestroy();
        return 0;
      case CMD_RUN:
      case CMD_PAUSE:
        // The reply goes out before the loop starts, as the loop may last until the next request
        // and the caller would wait all that time.
        Reply(S_OK);
        DoBufferProcessingLoop();
        break;
      case CMD_STOP:
        Reply(S_OK);
        break;
      default:
        Reply(E_NOTIMPL);
        break;
    }
  }
}

bool CSourceStream::WaitForRunning() {
  DWORD command;
  while (!source_->IsRunning()) {
    // The request is only noticed here, not taken or answered; that is left to the delivery loop
    // or ThreadProc.
    if (CheckRequest(&command)) return false;
    Sleep(1);
  }
  return true;
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
  OnThreadStartPlay();
  DWORD command;
  do {
    while (!CheckRequest(&command)) {
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr) || sample == nullptr) {
        // Decommitted: a stop is on its way.
        Sleep(1);
        // Continuing checks for a request again, so the stop is seen on the next pass.
        continue;
      }
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        // Downstream refused (stopped, flushing or failed): wait for the next request.
        if (hr != S_OK) return S_OK;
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
    // A run or pause request goes on delivering; stop and exit are left for ThreadProc.
    if (command == CMD_RUN || command == CMD_PAUSE) {
      // CheckRequest only looked at the request, so it has to be taken before it can be answered.
      GetRequest();
      Reply(S_OK);
    } else if (command != CMD_STOP && command != CMD_EXIT) {
      GetRequest();
      Reply(E_UNEXPECTED);
    }
  } while (command != CMD_STOP && command != CMD_EXIT);
  // S_FALSE means that a request ended the loop, S_OK that the stream ended or downstream refused.
  return S_FALSE;
}

}  // namespace quillora::directshow
