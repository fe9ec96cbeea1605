/*
 * Keeps one event request pending on an encoder's generator. Each completed request runs Invoke,
 * which collects the event, passes its type to the counts, signals the matching handle and asks
 * for the next event. The chain ends when collecting the event or asking for another fails, and
 * the object goes with its last reference.
 */
#include "platform_windows/mp4record/TransformAsyncCallback.h"

#include <mferror.h>

namespace quillora::record {

HRESULT CTransformAsyncCallback::create(IUnknown* encoder, CTransformAsyncCallback** callback) {
  if (!callback) return E_POINTER;
  *callback = nullptr;
  if (!encoder) return E_POINTER;
  IMFMediaEventGenerator* generator = nullptr;
  HRESULT hr = encoder->QueryInterface(IID_PPV_ARGS(&generator));
  if (FAILED(hr)) return hr;
  // Auto-reset and initially unsignalled: several SetEvent calls before a wait release only one
  // wait.
  HANDLE drain = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE work = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!drain || !work) {
    hr = HRESULT_FROM_WIN32(GetLastError());
    if (drain) CloseHandle(drain);
    if (work) CloseHandle(work);
    generator->Release();
    return hr;
  }
  // From here the object owns the generator and both handles, so a failed first request needs only
  // the Release.
  auto* made = new CTransformAsyncCallback(generator, drain, work);
  // Invoke may run on another thread before create returns, so everything it uses must already be
  // set up.
  hr = generator->BeginGetEvent(made, nullptr);
  if (FAILED(hr)) {
    made->Release();
    return hr;
  }
  *callback = made;
  return S_OK;
}

CTransformAsyncCallback::CTransformAsyncCallback(IMFMediaEventGenerator* generator, HANDLE drainEvent,
                                                 HANDLE workEvent)
    : generator_(generator), drainEvent_(drainEvent), workEvent_(workEvent) {}

CTransformAsyncCallback::~CTransformAsyncCallback() {
  generator_->Release();
  CloseHandle(drainEvent_);
  CloseHandle(workEvent_);
}

STDMETHODIMP CTransformAsyncCallback::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMFAsyncCallback) {
    *object = static_cast<IMFAsyncCallback*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTransformAsyncCallback::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) CTransformAsyncCallback::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP CTransformAsyncCallback::GetParameters(DWORD* flags, DWORD* queue) {
  // Announces a callback that does little more than signal, so Invoke must not block or take long.
  if (!flags || !queue) return E_POINTER;
  *flags = MFASYNC_SIGNAL_CALLBACK;
  *queue = MFASYNC_CALLBACK_QUEUE_IO;
  return S_OK;
}

HRESULT CTransformAsyncCallback::failure() const { return InterlockedCompareExchange(&failure_, 0, 0); }

STDMETHODIMP CTransformAsyncCallback::Invoke(IMFAsyncResult* result) {
  IMFMediaEvent* event = nullptr;
  // No event: the queue is shut down, so no next request either.
  if (FAILED(generator_->EndGetEvent(result, &event)) || !event) return S_OK;
  MediaEventType type = MEUnknown;
  event->GetType(&type);
  // The counts are updated before the handle is signalled, so a thread that wakes finds them
  // current.
  switch (counts_.onEvent(type)) {
    case media::EncoderEventCounts::Signal::kWork:
      SetEvent(workEvent_);
      break;
    case media::EncoderEventCounts::Signal::kDrain:
      SetEvent(drainEvent_);
      break;
    case media::EncoderEventCounts::Signal::kNone:
      break;
  }
  // One request delivers one event, so without this call the listening would stop. Asking only now
  // keeps the handling of events in order.
  const HRESULT next = generator_->BeginGetEvent(this, nullptr);
  // A queue shut down after this event is the usual end, not a failure.
  if (FAILED(next) && next != MF_E_SHUTDOWN) {
    // Stored before the signal, so the woken thread can already read it through failure().
    InterlockedExchange(&failure_, next);
    SetEvent(workEvent_);
  }
  event->Release();
  return S_OK;
}

}  // namespace quillora::record
