/*
 * Moves a filter between stopped, paused and running by calling its connected pins in turn, and
 * answers the graph's questions about clock, name and pins. The derived filter supplies the pins
 * and the lock; state changes run under that lock, while streaming threads read the atomic state
 * and event sink without it. Starting from stopped goes through Pause, so pins are activated
 * before they are told to run.
 */
#include "platform_windows/directshow/BaseFilter.h"

#include <evcode.h>

#include <cwchar>
#include <new>

#include "platform_windows/directshow/BasePin.h"
#include "platform_windows/directshow/EnumPins.h"

namespace quillora::directshow {

CBaseFilter::CBaseFilter(const wchar_t* name, CCritSec* lock, REFCLSID clsid)
    : lock_(lock), clsid_(clsid), name_(name != nullptr ? name : L"") {}

CBaseFilter::~CBaseFilter() {
  if (clock_ != nullptr) clock_->Release();
}

STDMETHODIMP CBaseFilter::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // These interfaces form one inheritance chain up to IBaseFilter, so a single pointer serves them
  // all.
  if (iid == IID_IUnknown || iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist) {
    *out = static_cast<IBaseFilter*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBaseFilter::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CBaseFilter::Release() {
  // The count is copied first, because refs_ is gone once the object deletes itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Stop() {
  CAutoLock lock(lock_);
  HRESULT result = S_OK;
  // One pin's failure does not keep the others running: the loop goes on and the first error is
  // returned. With results S_OK, E_FAIL, E_POINTER the caller gets E_FAIL, and the state is still
  // set to stopped.
  if (state_ != State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Inactive();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  state_ = State_Stopped;
  return result;
}

STDMETHODIMP CBaseFilter::Pause() {
  CAutoLock lock(lock_);
  // Pins are activated only when coming from stopped; from running, just the state changes.
  if (state_ == State_Stopped) {
    for (int i = 0; i < GetPinCount(); ++i) {
      CBasePin* pin = GetPin(i);
      if (pin == nullptr || !pin->IsConnected()) continue;
      const HRESULT hr = pin->Active();
      // If pins 0 and 1 started and pin 2 fails, 0 and 1 are made inactive and the state stays
      // stopped. Pin 2 gets no Inactive call, so Active has to undo its own partial work before it
      // fails.
      if (FAILED(hr)) {
        // Leave no pin half started behind a failed pause.
        for (int j = 0; j < i; ++j) {
          CBasePin* started = GetPin(j);
          if (started != nullptr && started->IsConnected()) started->Inactive();
        }
        return hr;
      }
    }
  }
  state_ = State_Paused;
  return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(lock_);
  // Stored before the state check, so a repeated Run still updates the start time.
  start_ = start;
  if (state_ == State_Running) return S_OK;
  if (state_ == State_Stopped) {
    // Pause takes the same lock again on this thread, so the lock must be recursive.
    const HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  for (int i = 0; i < GetPinCount(); ++i) {
    CBasePin* pin = GetPin(i);
    if (pin == nullptr || !pin->IsConnected()) continue;
    const HRESULT hr = pin->Run(start);
    if (FAILED(hr)) return hr;
  }
  state_ = State_Running;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (state == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  *state = state_;
  return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(lock_);
  // AddRef comes before Release, so setting the current clock again cannot destroy it in between.
  if (clock != nullptr) clock->AddRef();
  if (clock_ != nullptr) clock_->Release();
  clock_ = clock;
  return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (clock == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  *clock = clock_;
  if (clock_ != nullptr) clock_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** out) {
  if (out == nullptr) return E_POINTER;
  *out = new (std::nothrow) CEnumPins(this);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (id == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  for (int i = 0; i < GetPinCount(); ++i) {
    CBasePin* pin = GetPin(i);
    if (pin != nullptr && pin->Name() == id) {
      *out = pin;
      // The pin passes this on to the filter's count, so the caller's reference holds the whole
      // filter.
      pin->AddRef();
      return S_OK;
    }
  }
  return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (info == nullptr) return E_POINTER;
  CAutoLock lock(lock_);
  // One place is kept for the terminator: with MAX_FILTER_NAME at 128, a name of 200 characters is
  // cut to 127.
  const size_t length = name_.size() < MAX_FILTER_NAME - 1 ? name_.size() : MAX_FILTER_NAME - 1;
  std::wmemcpy(info->achName, name_.c_str(), length);
  info->achName[length] = L'\0';
  info->pGraph = graph_;
  if (graph_ != nullptr) graph_->AddRef();
  return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock lock(lock_);
  graph_ = graph;
  eventSink_ = nullptr;
  if (graph != nullptr) {
    // The graph's own event sink lives as long as the graph: kept without a reference,
    // as a reference from a member filter would keep the graph alive for ever.
    IMediaEventSink* sink = nullptr;
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&sink)))) {
      eventSink_ = sink;
      sink->Release();
    }
    if (name != nullptr) name_ = name;
  }
  return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
  // Read once, so the null test and the call use the same pointer even if the filter leaves its
  // graph meanwhile.
  IMediaEventSink* sink = eventSink_;
  if (sink == nullptr) return E_NOTIMPL;
  // EC_COMPLETE names the filter that reached the end.
  if (code == EC_COMPLETE && param2 == 0) param2 = reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this));
  return sink->Notify(code, param1, param2);
}

}  // namespace quillora::directshow
