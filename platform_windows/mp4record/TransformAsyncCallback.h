// Listens to an asynchronous encoder's event queue and turns its events into the counts
// and the two auto-reset events the capture thread waits on, in this order: drainEvent
// (index 0, the drain is complete), workEvent (index 1, inputs or outputs wait). Invoke
// runs on a Media Foundation work-queue thread and does only interlocked work.
//
// Counted like any COM object: the pending BeginGetEvent holds a reference, so the object
// lives until the owner released its reference and the encoder's queue was shut down
// (which ends the pending request). A request the queue refuses ends the listening: the
// failure is kept and workEvent raised so the capture thread sees it.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfobjects.h>

#include "platform/record/media/EncoderEventCounts.h"

namespace quillora::record {

class CTransformAsyncCallback final : public IMFAsyncCallback {
 public:
  // Listens to encoder's IMFMediaEventGenerator: *callback holds the caller's reference,
  // or null with the failure (no generator, no events, a refused first request).
  static HRESULT create(IUnknown* encoder, CTransformAsyncCallback** callback);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetParameters(DWORD* flags, DWORD* queue) override;
  STDMETHODIMP Invoke(IMFAsyncResult* result) override;

  HANDLE drainEvent() const { return drainEvent_; }
  HANDLE workEvent() const { return workEvent_; }
  media::EncoderEventCounts& counts() { return counts_; }
  // S_OK while listening; the queue's refusal once it refused a request.
  HRESULT failure() const;

 private:
  CTransformAsyncCallback(IMFMediaEventGenerator* generator, HANDLE drainEvent, HANDLE workEvent);
  ~CTransformAsyncCallback();

  LONG references_ = 1;
  IMFMediaEventGenerator* generator_;  // owned reference
  HANDLE drainEvent_;
  HANDLE workEvent_;
  media::EncoderEventCounts counts_;
  mutable LONG failure_ = S_OK;
};

}  // namespace quillora::record
