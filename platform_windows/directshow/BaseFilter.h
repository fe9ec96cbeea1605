// The filter base: IBaseFilter with its state, reference clock, graph membership and pin
// enumeration. The pins belong to the derived filter and share the filter's reference
// count, so a pin handed out keeps its filter alive.
//
// Locking: the filter's state and every pin's connection change under the filter lock
// the derived filter passes in. A streaming thread never takes it; a filter that stops
// its streaming waits for it under that lock, which is why pins keep their own locks for
// what the streaming thread reads.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include <atomic>
#include <string>

#include "platform_windows/directshow/CritSec.h"

namespace quillora::directshow {

class CBasePin;

class CBaseFilter : public IBaseFilter {
 public:
  // lock: not owned, outlives the filter (usually a member of the derived filter).
  CBaseFilter(const wchar_t* name, CCritSec* lock, REFCLSID clsid);
  virtual ~CBaseFilter();
  CBaseFilter(const CBaseFilter&) = delete;
  CBaseFilter& operator=(const CBaseFilter&) = delete;

  // IUnknown. A new filter has no reference; the first AddRef takes it.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IPersist
  STDMETHODIMP GetClassID(CLSID* clsid) override;

  // IMediaFilter. Pause and Run activate the connected pins (from stopped), Stop makes
  // them inactive; each is a no-op in the state it asks for.
  STDMETHODIMP Stop() override;
  STDMETHODIMP Pause() override;
  STDMETHODIMP Run(REFERENCE_TIME start) override;
  STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;
  STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
  STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;

  // IBaseFilter
  STDMETHODIMP EnumPins(IEnumPins** out) override;
  STDMETHODIMP FindPin(LPCWSTR id, IPin** out) override;
  STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
  STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  STDMETHODIMP QueryVendorInfo(LPWSTR* info) override;

  virtual int GetPinCount() = 0;
  // Not AddRef'd; null past the last pin.
  virtual CBasePin* GetPin(int index) = 0;
  // Changes whenever the pin set changes, so enumerators know they are out of date.
  LONG GetPinVersion() const { return pinVersion_.load(); }

  // An event for the graph's owner (EC_COMPLETE, EC_ERRORABORT ...); E_NOTIMPL outside a graph.
  HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

  CCritSec* filterLock() const { return lock_; }
  // Without the lock: a streaming thread asks while a state change waits for it.
  bool IsStopped() const { return state_.load() == State_Stopped; }
  bool IsActive() const { return state_.load() != State_Stopped; }
  bool IsRunning() const { return state_.load() == State_Running; }
  // Not AddRef'd: a filter never holds a reference on its graph (the graph holds it).
  IFilterGraph* graph() const { return graph_; }

 protected:
  void IncrementPinVersion() { ++pinVersion_; }

  CCritSec* lock_;  // not owned
  // Written under the filter lock; read without it by streaming threads.
  std::atomic<FILTER_STATE> state_{State_Stopped};
  IReferenceClock* clock_ = nullptr;  // owned reference
  REFERENCE_TIME start_ = 0;

 private:
  std::atomic<ULONG> refs_{0};
  std::atomic<LONG> pinVersion_{1};
  CLSID clsid_;
  std::wstring name_;
  IFilterGraph* graph_ = nullptr;       // not owned (see graph())
  std::atomic<IMediaEventSink*> eventSink_{nullptr};  // not owned: the graph's; read by streaming threads
};

}  // namespace quillora::directshow
