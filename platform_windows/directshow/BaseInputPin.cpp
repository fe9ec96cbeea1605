/*
 * Guards the entrance for samples: Receive first asks CheckStreaming whether the pin may take one,
 * then adopts any media type the sample carries. The allocator is created on demand by
 * GetAllocator or replaced by NotifyAllocator, and dropped when the connection breaks. The
 * flushing flag is set and cleared without the lock and makes Receive turn samples away in
 * between.
 */
#include "platform_windows/directshow/BaseInputPin.h"

#include <uuids.h>

#include "platform_windows/directshow/BaseFilter.h"

namespace quillora::directshow {

CBaseInputPin::CBaseInputPin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock)
    : CBasePin(name, filter, lock, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (allocator_ != nullptr) allocator_->Release();
}

STDMETHODIMP CBaseInputPin::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IMemInputPin) {
    *out = static_cast<IMemInputPin*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // Created once and kept, so later calls return the same allocator until NotifyAllocator replaces
  // it or the connection breaks.
  if (allocator_ == nullptr) {
    const HRESULT hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                        reinterpret_cast<void**>(&allocator_));
    if (FAILED(hr)) {
      allocator_ = nullptr;
      *allocator = nullptr;
      return hr;
    }
  }
  *allocator = allocator_;
  allocator_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (allocator == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // The upstream pin often passes back the allocator it got from GetAllocator. AddRef first takes
  // its count from 2 to 3, and Release brings it back to 2: one for this pin, one for the caller.
  allocator->AddRef();
  if (allocator_ != nullptr) allocator_->Release();
  allocator_ = allocator;
  readOnly_ = readOnly != FALSE;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) { return E_NOTIMPL; }

HRESULT CBaseInputPin::CheckStreaming() {
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  if (filter_->IsStopped()) return VFW_E_WRONG_STATE;
  // S_FALSE is a success code, so callers must compare with S_OK; SUCCEEDED would let samples
  // through during a flush.
  if (flushing_) return S_FALSE;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  const HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  // A sample may carry a new type (a source changing its format mid-stream).
  AM_MEDIA_TYPE* changed = nullptr;
  if (sample->GetMediaType(&changed) == S_OK && changed != nullptr) {
    // The sample allocated this type for the caller, so it is freed here and the checks below work
    // on type instead.
    const CMediaType type(*changed);
    DeleteMediaType(changed);
    if (CheckMediaType(&type) != S_OK) return VFW_E_INVALIDMEDIATYPE;
    const HRESULT set = SetMediaType(&type);
    if (FAILED(set)) return set;
  }
  return S_OK;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, long count, long* processed) {
  if (samples == nullptr || processed == nullptr) return E_POINTER;
  *processed = 0;
  HRESULT hr = S_OK;
  while (*processed < count) {
    hr = Receive(samples[*processed]);
    // If the third of five samples returns S_FALSE, processed is 2 and the caller gets S_FALSE.
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

// Promises upstream that Receive does not block; a derived pin whose Receive waits has to override
// this.
STDMETHODIMP CBaseInputPin::ReceiveCanBlock() { return S_FALSE; }

STDMETHODIMP CBaseInputPin::BeginFlush() {
  flushing_ = true;
  return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush() {
  flushing_ = false;
  return S_OK;
}

HRESULT CBaseInputPin::BreakConnect() {
  // Also reached when a connection attempt fails early, before there is an allocator.
  if (allocator_ != nullptr) {
    allocator_->Decommit();
    allocator_->Release();
    allocator_ = nullptr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  // A stop in the middle of a flush would otherwise leave the pin refusing samples after the next
  // start.
  flushing_ = false;
  return S_OK;
}

}  // namespace quillora::directshow
