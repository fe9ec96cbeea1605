// The pin base: IPin's connection protocol (the output pin proposes media types and
// calls the input pin's ReceiveConnection), the connection's media type, flushing flags
// and the hooks a derived pin fills in. AddRef and Release go to the filter.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include <atomic>
#include <string>

#include "platform_windows/directshow/CritSec.h"
#include "platform_windows/directshow/MediaType.h"

namespace quillora::directshow {

class CBaseFilter;

class CBasePin : public IPin {
 public:
  // filter: the owner, which outlives the pin; lock: the filter's lock.
  CBasePin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock, PIN_DIRECTION direction);
  virtual ~CBasePin();
  CBasePin(const CBasePin&) = delete;
  CBasePin& operator=(const CBasePin&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP Disconnect() override;
  STDMETHODIMP ConnectedTo(IPin** pin) override;
  STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
  STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
  STDMETHODIMP QueryId(LPWSTR* id) override;
  STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** out) override;
  STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override = 0;
  STDMETHODIMP EndFlush() override = 0;
  STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

  // S_OK when the pin takes this type. type may be null.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  // The pin's own preferred types, from 0; VFW_S_NO_MORE_ITEMS past the last.
  virtual HRESULT GetMediaType(int position, CMediaType* type);
  // The type of the connection being made (already checked).
  virtual HRESULT SetMediaType(const CMediaType* type);
  // Before a connection with pin is tried; the direction is checked here.
  virtual HRESULT CheckConnect(IPin* pin);
  // After the peer took the connection; failing undoes it.
  virtual HRESULT CompleteConnect(IPin* receivePin);
  // The connection ends (or a try failed): give back what CheckConnect and CompleteConnect took.
  virtual HRESULT BreakConnect();

  // The filter's state changes, with the filter lock held.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

  bool IsConnected() const { return connected_ != nullptr; }
  IPin* GetConnected() const { return connected_; }  // not AddRef'd
  const CMediaType& CurrentMediaType() const { return mediaType_; }
  const std::wstring& Name() const { return name_; }
  bool IsFlushing() const { return flushing_; }

 protected:
  HRESULT AgreeMediaType(IPin* receivePin, const CMediaType* type);
  HRESULT TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types);
  HRESULT AttemptConnection(IPin* receivePin, const CMediaType* type);

  CBaseFilter* filter_;  // not owned: the pin's owner
  CCritSec* lock_;       // not owned: the filter's
  std::wstring name_;
  PIN_DIRECTION direction_;
  IPin* connected_ = nullptr;  // owned reference
  CMediaType mediaType_;
  std::atomic<bool> flushing_{false};  // read by the streaming thread
  REFERENCE_TIME segmentStart_ = 0;
  REFERENCE_TIME segmentStop_ = 0;
  double segmentRate_ = 1.0;
};

}  // namespace quillora::directshow
