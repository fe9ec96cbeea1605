// The output pin base: connects to an input pin that offers IMemInputPin, agrees on an
// allocator (the input pin's first, else the system's memory allocator) sized by the
// derived pin's DecideBufferSize, commits it while the filter is active, and delivers
// samples and stream events downstream.
#pragma once

#include "platform_windows/directshow/BasePin.h"

namespace quillora::directshow {

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock);
  ~CBaseOutputPin() override;

  HRESULT CheckConnect(IPin* pin) override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Output pins take no stream events from a peer.
  STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
  STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
  STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }

  // Sets the buffer count and size on allocator; request holds what the input pin asked
  // for (zero where it asked nothing). Implementations set it through SetAllocatorProperties.
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);

  // Asks allocator for wanted; E_FAIL when it grants fewer or smaller buffers than that,
  // as a sample would then not hold a frame.
  static HRESULT SetAllocatorProperties(IMemAllocator* allocator, const ALLOCATOR_PROPERTIES& wanted);

  // From the streaming thread.
  HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop, DWORD flags);
  HRESULT Deliver(IMediaSample* sample);
  HRESULT DeliverEndOfStream();
  HRESULT DeliverBeginFlush();
  HRESULT DeliverEndFlush();
  HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  IMemAllocator* allocator() const { return allocator_; }  // not AddRef'd

 protected:
  IMemAllocator* allocator_ = nullptr;  // owned reference
  IMemInputPin* inputPin_ = nullptr;    // owned reference: the peer's IMemInputPin
};

}  // namespace quillora::directshow
