/*
 * Rendering happens inside the upstream's Receive call: the pin takes receiveLock_, lets the base
 * class check the sample, then passes it to the renderer's DoRenderSample. Type checks and type
 * changes are forwarded from the pin to the renderer too. Active and Inactive switch streaming_,
 * and stopping or flushing waits by taking receiveLock_ once and letting it go.
 */
#include "platform_windows/directshow/BaseRenderer.h"

#include <evcode.h>

namespace quillora::directshow {

CRendererInputPin::CRendererInputPin(CBaseRenderer* renderer, CCritSec* lock)
    : CBaseInputPin(L"In", renderer, lock), renderer_(renderer) {}

HRESULT CRendererInputPin::CheckMediaType(const CMediaType* type) { return renderer_->CheckMediaType(type); }

HRESULT CRendererInputPin::SetMediaType(const CMediaType* type) {
  const HRESULT hr = CBaseInputPin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return renderer_->SetMediaType(type);
}

HRESULT CRendererInputPin::BreakConnect() { return CBaseInputPin::BreakConnect(); }

HRESULT CRendererInputPin::Active() {
  renderer_->streaming_ = true;
  return CBaseInputPin::Active();
}

HRESULT CRendererInputPin::Inactive() {
  // Cleared before the wait below: a Receive that gets the lock afterwards finds streaming_ false
  // and returns VFW_E_WRONG_STATE instead of rendering.
  renderer_->streaming_ = false;
  // Wait for a sample being rendered now: after this no DoRenderSample runs.
  { CAutoLock wait(&renderer_->receiveLock_); }
  return CBaseInputPin::Inactive();
}

STDMETHODIMP CRendererInputPin::Receive(IMediaSample* sample) {
  CAutoLock lock(&renderer_->receiveLock_);
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE counts here as well: whatever the base class answers other than S_OK goes back
  // upstream and the sample is not rendered.
  if (hr != S_OK) return hr;
  if (!renderer_->streaming_) return VFW_E_WRONG_STATE;
  hr = renderer_->DoRenderSample(sample);
  // A frame the renderer could not use is dropped and the stream goes on (S_FALSE
  // would ask the source to stop sending).
  return hr == E_POINTER ? hr : S_OK;
}

STDMETHODIMP CRendererInputPin::EndOfStream() {
  if (CheckStreaming() != S_OK) return S_OK;
  renderer_->NotifyEvent(EC_COMPLETE, S_OK, 0);
  return S_OK;
}

STDMETHODIMP CRendererInputPin::BeginFlush() {
  // The base call comes first and without receiveLock_ held, so it need not wait for a slow frame;
  // the lock is then taken so that a sample being rendered is finished on return.
  const HRESULT hr = CBaseInputPin::BeginFlush();
  { CAutoLock wait(&renderer_->receiveLock_); }
  return hr;
}

CBaseRenderer::CBaseRenderer(REFCLSID clsid, const wchar_t* name)
    : CBaseFilter(name, &stateLock_, clsid), pin_(std::make_unique<CRendererInputPin>(this, &stateLock_)) {}

CBaseRenderer::~CBaseRenderer() = default;

STDMETHODIMP CBaseRenderer::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IAMFilterMiscFlags) {
    *out = static_cast<IAMFilterMiscFlags*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryInterface(iid, out);
}

STDMETHODIMP_(ULONG) CBaseRenderer::GetMiscFlags() { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

CBasePin* CBaseRenderer::GetPin(int index) { return index == 0 ? pin_.get() : nullptr; }

}  // namespace quillora::directshow
