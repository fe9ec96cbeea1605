/*
 * Keeps the sinks of one outgoing interface and fires events at them. Advise takes a reference to
 * a sink and hands out a cookie, Unadvise gives that reference back, and Invoke works on the
 * referenced copy made by Dispatchers, so sinks_ may change during a call. The point shares the
 * control's lifetime through owner_.
 */
#include "devicelib/com/CConnectionPoint.h"

#include "devicelib/com/ComEnum.h"

namespace qm8_hid_library {

CConnectionPoint::~CConnectionPoint() { DisconnectAll(); }

void CConnectionPoint::DisconnectAll() {
  std::vector<Sink> sinks;
  // The list is emptied before the first Release, so a sink that calls back in finds no entries
  // and none is released twice.
  sinks.swap(sinks_);
  for (Sink& s : sinks) s.sink->Release();
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IConnectionPoint)) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  container_->AddRef();
  *container = container_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  IUnknown* held = nullptr;
  // QueryInterface adds the reference that sinks_ then owns, and asks for the point's own
  // interface, which Dispatchers relies on for its cast.
  if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void**>(&held))) || !held) return CONNECT_E_CANNOTCONNECT;
  sinks_.push_back({nextCookie_, held});
  *cookie = nextCookie_++;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::Unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->cookie != cookie) continue;
    // The pointer is copied out first because erase invalidates the iterator.
    IUnknown* sink = it->sink;
    sinks_.erase(it);
    sink->Release();  // last: the sink may release the control
    return S_OK;
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT STDMETHODCALLTYPE CConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  std::vector<CONNECTDATA> data;
  for (const Sink& s : sinks_) data.push_back({s.sink, s.cookie});
  return ComEnum<IEnumConnections, CONNECTDATA>::Create(IID_IEnumConnections, data, connections);
}

std::vector<IDispatch*> CConnectionPoint::Dispatchers() const {
  std::vector<IDispatch*> list;
  list.reserve(sinks_.size());
  for (const Sink& s : sinks_) {
    // The event interfaces both derive from IDispatch.
    IDispatch* dispatch = static_cast<IDispatch*>(s.sink);
    dispatch->AddRef();
    list.push_back(dispatch);
  }
  return list;
}

void CConnectionPoint::Invoke(DISPID id, DISPPARAMS& params) const {
  // IPropertyNotifySink does not derive from IDispatch, so the cast in Dispatchers would not hold
  // for these sinks.
  if (IsEqualIID(iid_, IID_IPropertyNotifySink)) return;
  for (IDispatch* sink : Dispatchers()) {
    VARIANT result;
    VariantInit(&result);
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    // Gives back the reference Dispatchers took; until here it keeps the sink alive even if it
    // disconnected during the call.
    sink->Release();
  }
}

}  // namespace qm8_hid_library
