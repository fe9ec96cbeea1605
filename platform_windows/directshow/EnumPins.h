// The pin enumerator of a CBaseFilter. It notes the filter's pin version when made and
// answers VFW_E_ENUM_OUT_OF_SYNC once the pin set changed (Reset picks up the new set).
#pragma once

#include <windows.h>
#include <strmif.h>

#include <atomic>

namespace quillora::directshow {

class CBaseFilter;

class CEnumPins : public IEnumPins {
 public:
  // Holds a reference on filter for its life.
  explicit CEnumPins(CBaseFilter* filter, ULONG position = 0);
  virtual ~CEnumPins();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Next(ULONG count, IPin** pins, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumPins** out) override;

 private:
  std::atomic<ULONG> refs_{1};
  CBaseFilter* filter_;  // owned reference
  ULONG position_;
  LONG version_;
};

}  // namespace quillora::directshow
