/*
 * Negotiates connections between pins and answers queries about them. Connect passes from
 * AgreeMediaType, which picks the lists to search, through TryMediaTypes, which walks one list, to
 * AttemptConnection, which tries a single type and calls the peer's ReceiveConnection. Derived
 * pins join in through CheckConnect, CheckMediaType, SetMediaType, CompleteConnect and
 * BreakConnect. Connecting and disconnecting need a stopped filter and run under the lock, and a
 * failed attempt puts the pin back to unconnected.
 */
#include "platform_windows/directshow/BasePin.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/EnumMediaTypes.h"

namespace quillora::directshow {

// The filter is stored without AddRef: the pin's references are the filter's own, so taking one
// here would keep the filter alive for ever. It must not be null.
CBasePin::CBasePin(const wchar_t* name, CBaseFilter* filter, CCritSec* lock, PIN_DIRECTION direction)
    : filter_(filter), lock_(lock), name_(name != nullptr ? name : L""), direction_(direction) {}

CBasePin::~CBasePin() {
  if (connected_ != nullptr) connected_->Release();
}

STDMETHODIMP CBasePin::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPin) {
    *out = static_cast<IPin*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The pin has no count of its own. Holding a connected peer of this kind therefore holds the
// peer's filter, and two connected filters keep each other alive until both sides disconnect.
STDMETHODIMP_(ULONG) CBasePin::AddRef() { return filter_->AddRef(); }
STDMETHODIMP_(ULONG) CBasePin::Release() { return filter_->Release(); }

HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION direction;
  const HRESULT hr = pin->QueryDirection(&direction);
  if (FAILED(hr)) return hr;
  // An output pin pairs only with an input pin, so equal directions are refused.
  return direction == direction_ ? VFW_E_INVALID_DIRECTION : S_OK;
}

// The default offers no types. This is a success code, so callers must test for S_OK to know that
// a type was filled in.
HRESULT CBasePin::GetMediaType(int, CMediaType*) { return VFW_S_NO_MORE_ITEMS; }

HRESULT CBasePin::SetMediaType(const CMediaType* type) {
  return mediaType_.Set(*type) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }
HRESULT CBasePin::BreakConnect() { return S_OK; }

STDMETHODIMP CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
  if (receivePin == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!filter_->IsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    // A derived CheckConnect may already have taken something, such as the output pin's
    // IMemInputPin reference; BreakConnect gives it back.
    BreakConnect();
    return hr;
  }
  if (type != nullptr) {
    const CMediaType wanted(*type);
    return AgreeMediaType(receivePin, &wanted);
  }
  return AgreeMediaType(receivePin, nullptr);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* type) {
  // A complete type is tried once and nothing else is searched; a null or partial one goes on to
  // the lists.
  if (type != nullptr && !type->IsPartiallySpecified()) return AttemptConnection(receivePin, type);
  // Our own types first, then the peer's.
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int round = 0; round < 2; ++round) {
    IEnumMediaTypes* types = nullptr;
    const HRESULT hr = round == 0 ? EnumMediaTypes(&types) : receivePin->EnumMediaTypes(&types);
    if (FAILED(hr) || types == nullptr) continue;
    const HRESULT tried = TryMediaTypes(receivePin, type, types);
    types->Release();
    if (SUCCEEDED(tried)) return S_OK;
    // Keeps the more telling error. If one of our types failed with VFW_E_TYPE_NOT_ACCEPTED and
    // the peer's list held no match, the caller still sees VFW_E_TYPE_NOT_ACCEPTED.
    if (tried != VFW_E_NO_ACCEPTABLE_TYPES) last = tried;
  }
  return last;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* partial, IEnumMediaTypes* types) {
  if (FAILED(types->Reset())) return VFW_E_NO_ACCEPTABLE_TYPES;
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (;;) {
    AM_MEDIA_TYPE* raw = nullptr;
    ULONG fetched = 0;
    // Anything but one fetched type ends the walk, including an enumerator error; the result is
    // then the last attempt's failure, or VFW_E_NO_ACCEPTABLE_TYPES if no type was tried.
    if (types->Next(1, &raw, &fetched) != S_OK || fetched != 1 || raw == nullptr) return last;
    const CMediaType candidate(*raw);
    DeleteMediaType(raw);
    // partial is null when Connect was given no type.
    if (!candidate.MatchesPartial(partial)) continue;
    const HRESULT hr = AttemptConnection(receivePin, &candidate);
    if (SUCCEEDED(hr)) return hr;
    last = hr;
  }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type) {
  // Repeated for each candidate, because a failed attempt ends in BreakConnect, which drops what
  // the previous CheckConnect obtained.
  HRESULT hr = CheckConnect(receivePin);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(type);
  if (hr != S_OK) {
    BreakConnect();
    // S_FALSE from CheckMediaType is a refusal too, and is turned into an error because a success
    // code would tell the caller that the pins are connected.
    return SUCCEEDED(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
  }
  connected_ = receivePin;
  connected_->AddRef();
  hr = SetMediaType(type);
  if (SUCCEEDED(hr)) {
    hr = receivePin->ReceiveConnection(this, type);
    if (SUCCEEDED(hr)) {
      // Comes after the peer has accepted, since an output pin settles its allocator with the peer
      // here.
      hr = CompleteConnect(receivePin);
      if (SUCCEEDED(hr)) return S_OK;
      // The peer already counts itself connected at this point, so it must be told. Where
      // ReceiveConnection itself failed, there is nothing to undo on its side.
      receivePin->Disconnect();
    }
  }
  // BreakConnect runs while connected_ is still set, so an override can still reach the peer.
  BreakConnect();
  connected_->Release();
  connected_ = nullptr;
  mediaType_.Clear();
  return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

// The peer's half of AttemptConnection: it judges the one type offered and does no search, leaving
// the connector to come back with another.
STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (connector == nullptr || type == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (connected_ != nullptr) return VFW_E_ALREADY_CONNECTED;
  if (!filter_->IsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  const CMediaType offered(*type);
  hr = CheckMediaType(&offered);
  if (hr != S_OK) {
    BreakConnect();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  connected_ = connector;
  connected_->AddRef();
  hr = SetMediaType(&offered);
  if (SUCCEEDED(hr)) {
    hr = CompleteConnect(connector);
    if (SUCCEEDED(hr)) return S_OK;
  }
  BreakConnect();
  connected_->Release();
  connected_ = nullptr;
  mediaType_.Clear();
  return hr;
}

STDMETHODIMP CBasePin::Disconnect() {
  CAutoLock lock(lock_);
  if (!filter_->IsStopped()) return VFW_E_NOT_STOPPED;
  // S_FALSE is still a success, so disconnecting a second time does no harm.
  if (connected_ == nullptr) return S_FALSE;
  const HRESULT hr = BreakConnect();
  if (FAILED(hr)) return hr;
  // Clears this side only; the other pin needs its own Disconnect.
  connected_->Release();
  connected_ = nullptr;
  mediaType_.Clear();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** pin) {
  if (pin == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  *pin = connected_;
  if (connected_ == nullptr) return VFW_E_NOT_CONNECTED;
  connected_->AddRef();
  return S_OK;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  if (connected_ == nullptr) {
    // Zeroed so that a caller who frees the type regardless finds no format block.
    std::memset(type, 0, sizeof *type);
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(type, &mediaType_);
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (info == nullptr) return E_POINTER;
  info->pFilter = filter_;
  // The caller must release pFilter.
  filter_->AddRef();
  const size_t length = name_.size() < MAX_PIN_NAME - 1 ? name_.size() : MAX_PIN_NAME - 1;
  std::wmemcpy(info->achName, name_.c_str(), length);
  info->achName[length] = L'\0';
  info->dir = direction_;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  *direction = direction_;
  return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id) {
  if (id == nullptr) return E_POINTER;
  // Counts the terminator: a name of 3 characters takes 4 * 2 = 8 bytes. The caller frees the copy
  // with CoTaskMemFree, and unlike in QueryPinInfo the name is not cut.
  const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
  *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  if (*id == nullptr) return E_OUTOFMEMORY;
  std::memcpy(*id, name_.c_str(), bytes);
  return S_OK;
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (type == nullptr) return E_POINTER;
  const CMediaType offered(*type);
  // Errors from the check also become S_FALSE, so the caller gets a plain yes or no.
  return CheckMediaType(&offered) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** out) {
  if (out == nullptr) return E_POINTER;
  *out = new (std::nothrow) CEnumMediaTypes(this);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

// By DirectShow convention, E_NOTIMPL means that each input pin is linked to all output pins.
STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CBasePin::EndOfStream() { return S_OK; }

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  // The segment is only recorded; a derived pin that feeds others has to pass it on itself.
  segmentStart_ = start;
  segmentStop_ = stop;
  segmentRate_ = rate;
  return S_OK;
}

}  // namespace quillora::directshow
