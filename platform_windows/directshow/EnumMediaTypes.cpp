/*
 * Lists a pin's media types by calling its GetMediaType with a rising index; nothing is cached, so
 * each call sees the pin's answers of that moment. The only state is the position and a counted
 * pin reference, which keeps the pin usable while the enumerator lives.
 */
#include "platform_windows/directshow/EnumMediaTypes.h"

#include <new>

#include "platform_windows/directshow/BasePin.h"
#include "platform_windows/directshow/MediaType.h"

namespace quillora::directshow {

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, ULONG position) : pin_(pin), position_(position) { pin_->AddRef(); }

CEnumMediaTypes::~CEnumMediaTypes() { pin_->Release(); }

STDMETHODIMP CEnumMediaTypes::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IEnumMediaTypes) {
    *out = static_cast<IEnumMediaTypes*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumMediaTypes::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CEnumMediaTypes::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (types == nullptr) return E_POINTER;
  // Without fetched, a caller asking for several types could not tell how many entries were
  // filled.
  if (fetched == nullptr && count != 1) return E_INVALIDARG;
  ULONG n = 0;
  while (n < count) {
    CMediaType type;
    // Any result but S_OK ends the list, errors included. On a pin with two types, Next(3) fills
    // two entries, sets fetched to 2 and returns S_FALSE.
    if (pin_->GetMediaType(static_cast<int>(position_), &type) != S_OK) break;
    ++position_;
    types[n] = CreateMediaType(&type);
    if (types[n] == nullptr) {
      // The caller gets no count to free by on failure, so the copies already made are freed here.
      for (ULONG i = 0; i < n; ++i) DeleteMediaType(types[i]);
      if (fetched != nullptr) *fetched = 0;
      return E_OUTOFMEMORY;
    }
    ++n;
  }
  if (fetched != nullptr) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

// The pin offers no count of its types, so each skipped one is asked for; past the end the
// position stays just after the last type.
STDMETHODIMP CEnumMediaTypes::Skip(ULONG count) {
  for (ULONG i = 0; i < count; ++i) {
    CMediaType type;
    if (pin_->GetMediaType(static_cast<int>(position_), &type) != S_OK) return S_FALSE;
    ++position_;
  }
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Reset() {
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumMediaTypes::Clone(IEnumMediaTypes** out) {
  if (out == nullptr) return E_POINTER;
  *out = new (std::nothrow) CEnumMediaTypes(pin_, position_);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace quillora::directshow
