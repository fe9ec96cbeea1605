// The media type enumerator of a CBasePin: the pin's GetMediaType list, each type handed
// out as a task-memory copy the caller frees with DeleteMediaType.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <atomic>

namespace quillora::directshow {

class CBasePin;

class CEnumMediaTypes : public IEnumMediaTypes {
 public:
  // Holds a reference on pin (its filter) for its life.
  explicit CEnumMediaTypes(CBasePin* pin, ULONG position = 0);
  virtual ~CEnumMediaTypes();

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumMediaTypes** out) override;

 private:
  std::atomic<ULONG> refs_{1};
  CBasePin* pin_;  // owned reference
  ULONG position_;
};

}  // namespace quillora::directshow
