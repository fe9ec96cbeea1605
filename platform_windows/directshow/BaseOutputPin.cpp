/*
 * Builds the sending side of a connection and then feeds it. CheckConnect obtains the peer's
 * IMemInputPin, CompleteConnect settles the allocator through it, and BreakConnect gives both
 * back. Active commits the allocator so that GetDeliveryBuffer can hand out samples; Inactive
 * decommits it. Samples travel through inputPin_, stream events through connected_, and neither
 * path takes the lock.
 */
#include "platform_windows/directshow/BaseOutputPin.h"

#include <uuids.h>

#include "platform_windows/directshow/BaseFilter.h"

namespace quillora::directshow {

CBaseOutputPin::CBaseOutputPin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock)
    : CBasePin(name, filter, lock, PINDIR_OUTPUT) {}

CBaseOutputPin::~CBaseOutputPin() {
  if (allocator_ != nullptr) allocator_->Release();
  if (inputPin_ != nullptr) inputPin_->Release();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  const HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  IMemInputPin* input = nullptr;
  if (FAILED(pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&input)))) return E_NOINTERFACE;
  // One connection can come through here more than once, as Connect checks the peer and
  // AttemptConnection checks it again, so the earlier reference is released.
  if (inputPin_ != nullptr) inputPin_->Release();
  inputPin_ = input;
  return S_OK;
}

HRESULT CBaseOutputPin::CompleteConnect(IPin*) {
  if (inputPin_ == nullptr) return E_UNEXPECTED;
  return DecideAllocator(inputPin_, &allocator_);
}

HRESULT CBaseOutputPin::BreakConnect() {
  if (allocator_ != nullptr) {
    allocator_->Decommit();
    allocator_->Release();
    allocator_ = nullptr;
  }
  if (inputPin_ != nullptr) {
    inputPin_->Release();
    inputPin_ = nullptr;
  }
  return S_OK;
}

HRESULT CBaseOutputPin::SetAllocatorProperties(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& wanted) {
  if (allocator == nullptr) return E_POINTER;
  // SetProperties takes a non-const pointer, so it gets a copy and wanted stays intact for the
  // comparison.
  ALLOCATOR_PROPERTIES asked = wanted;
  ALLOCATOR_PROPERTIES granted = {};
  const HRESULT hr = allocator->SetProperties(&asked, &granted);
  if (FAILED(hr)) return hr;
  // More than wanted is fine: for 4 buffers of 1000 bytes, a grant of 4 at 1024 passes, while 3 at
  // 1024 fails.
  if (granted.cBuffers < wanted.cBuffers || granted.cbBuffer < wanted.cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) {
  if (allocator == nullptr) return E_POINTER;
  if (*allocator != nullptr) {
    (*allocator)->Release();
    *allocator = nullptr;
  }
  ALLOCATOR_PROPERTIES request = {};
  // The result is ignored on purpose: an input pin may answer E_NOTIMPL, as CBaseInputPin does,
  // and request then stays zero. An alignment of 1 stands for no constraint.
  pin->GetAllocatorRequirements(&request);
  if (request.cbAlign == 0) request.cbAlign = 1;

  IMemAllocator* offered = nullptr;
  HRESULT hr = pin->GetAllocator(&offered);
  if (SUCCEEDED(hr) && offered != nullptr) {
    // Each try starts from a fresh copy, since DecideBufferSize may change the request. The size
    // is settled before NotifyAllocator, so the input pin is not told of an allocator that cannot
    // hold the buffers. On success the reference from GetAllocator passes to the caller without
    // another AddRef.
    ALLOCATOR_PROPERTIES props = request;
    hr = DecideBufferSize(offered, &props);
    if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(offered, FALSE);
    if (SUCCEEDED(hr)) {
      *allocator = offered;
      return S_OK;
    }
    offered->Release();
  }
  // The input pin's allocator would not do: our own, the system's memory allocator.
  IMemAllocator* own = nullptr;
  hr = CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                        reinterpret_cast<void**>(&own));
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES props = request;
  hr = DecideBufferSize(own, &props);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(own, FALSE);
  // A failure here ends the negotiation, and CompleteConnect passes it on so that the connection
  // is undone.
  if (FAILED(hr)) {
    own->Release();
    return hr;
  }
  *allocator = own;
  return S_OK;
}

HRESULT CBaseOutputPin::Active() {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  // GetBuffer fails on an uncommitted allocator, so a derived pin must call this before its
  // streaming thread asks for samples.
  return allocator_->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  // Decommitting also wakes a streaming thread blocked in GetBuffer.
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  return allocator_->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                                          DWORD flags) {
  if (allocator_ == nullptr) return VFW_E_NO_ALLOCATOR;
  // May block until a buffer is free. On success the caller owns a reference on the sample and
  // releases it after Deliver, which does not do so.
  return allocator_->GetBuffer(sample, start, stop, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (inputPin_ == nullptr) return VFW_E_NOT_CONNECTED;
  // Passes on S_FALSE from a flushing peer, so a streaming loop should test for S_OK rather than
  // SUCCEEDED.
  return inputPin_->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return connected_->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  // Needs a matching DeliverEndFlush: a CBaseInputPin downstream refuses samples until then, or
  // until it goes inactive.
  return connected_->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return connected_->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  return connected_->NewSegment(start, stop, rate);
}

}  // namespace quillora::directshow
