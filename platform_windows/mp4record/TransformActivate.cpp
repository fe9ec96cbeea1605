/*
 * Makes a transform on the first ActivateObject and keeps it, so later calls get interfaces of the
 * same one. ShutdownObject and DetachObject both drop it, after which the next activation makes
 * another. One mutex covers these three calls.
 */
#include "platform_windows/mp4record/TransformActivate.h"

#include <mferror.h>

namespace quillora::record {

TransformActivate* TransformActivate::create(Maker maker) {
  IMFAttributes* attributes = nullptr;
  // The 2 is only the initial capacity; the store grows when more attributes are set.
  if (FAILED(MFCreateAttributes(&attributes, 2))) return nullptr;
  return new TransformActivate(std::move(maker), attributes);
}

TransformActivate::~TransformActivate() {
  if (transform_) transform_->Release();
  a_->Release();
}

STDMETHODIMP TransformActivate::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IMFAttributes || riid == IID_IMFActivate) {
    *object = static_cast<IMFActivate*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TransformActivate::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

STDMETHODIMP_(ULONG) TransformActivate::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP TransformActivate::ActivateObject(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Held while the maker runs, so two threads cannot each make a transform. The maker must
  // therefore not call back into this object's activation methods.
  std::lock_guard<std::mutex> hold(lock_);
  if (!transform_) {
    IMFTransform* made = nullptr;
    const HRESULT hr = maker_(&made);
    // Nothing is kept after a failure, so the next call runs the maker again.
    if (FAILED(hr)) return hr;
    if (!made) return E_UNEXPECTED;
    transform_ = made;
  }
  return transform_->QueryInterface(riid, object);
}

STDMETHODIMP TransformActivate::ShutdownObject() {
  std::lock_guard<std::mutex> hold(lock_);
  if (transform_) {
    IMFShutdown* shutdown = nullptr;
    // Shutting down is optional: a transform without IMFShutdown is simply released.
    if (SUCCEEDED(transform_->QueryInterface(IID_PPV_ARGS(&shutdown)))) {
      shutdown->Shutdown();
      shutdown->Release();
    }
    transform_->Release();
    transform_ = nullptr;
  }
  return S_OK;
}

STDMETHODIMP TransformActivate::DetachObject() {
  std::lock_guard<std::mutex> hold(lock_);
  if (transform_) {
    transform_->Release();
    transform_ = nullptr;
  }
  return S_OK;
}

}  // namespace quillora::record
