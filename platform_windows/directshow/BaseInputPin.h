// The input pin base: IMemInputPin over CBasePin. It keeps the allocator the upstream pin
// chose, checks the pin may take a sample (connected, not stopped, not flushing) and a
// media type that changes with a sample.
#pragma once

#include "platform_windows/directshow/BasePin.h"

namespace quillora::directshow {

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock);
  ~CBaseInputPin() override;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CBasePin::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CBasePin::Release(); }

  // IMemInputPin. GetAllocator offers the system's memory allocator.
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
  STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
  // The checks every sample passes; a derived pin calls this first and handles the
  // sample only on S_OK.
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP ReceiveMultiple(IMediaSample** samples, long count, long* processed) override;
  STDMETHODIMP ReceiveCanBlock() override;

  STDMETHODIMP BeginFlush() override;
  STDMETHODIMP EndFlush() override;

  HRESULT BreakConnect() override;
  HRESULT Inactive() override;

  bool IsReadOnly() const { return readOnly_; }

 protected:
  // S_OK while a sample may be taken: VFW_E_NOT_CONNECTED, VFW_E_WRONG_STATE when the
  // filter is stopped, S_FALSE while flushing.
  virtual HRESULT CheckStreaming();

  IMemAllocator* allocator_ = nullptr;  // owned reference
  bool readOnly_ = false;
};

}  // namespace quillora::directshow
