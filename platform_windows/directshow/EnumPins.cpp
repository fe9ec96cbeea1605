/*
 * Hands out a filter's pins by index, each with its own reference. The filter's pin version is
 * remembered at creation and compared before pins are fetched, skipped or the enumerator is
 * cloned; once it differs, those calls return VFW_E_ENUM_OUT_OF_SYNC until Reset.
 */
#include "platform_windows/directshow/EnumPins.h"

#include <new>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/BasePin.h"

namespace quillora::directshow {

CEnumPins::CEnumPins(CBaseFilter* filter, ULONG position)
    : filter_(filter), position_(position), version_(filter->GetPinVersion()) {
  filter_->AddRef();
}

CEnumPins::~CEnumPins() { filter_->Release(); }

STDMETHODIMP CEnumPins::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IEnumPins) {
    *out = static_cast<IEnumPins*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CEnumPins::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) CEnumPins::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (pins == nullptr) return E_POINTER;
  if (fetched == nullptr && count != 1) return E_INVALIDARG;
  if (version_ != filter_->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG n = 0;
  const int total = filter_->GetPinCount();
  while (n < count && static_cast<int>(position_) < total) {
    CBasePin* pin = filter_->GetPin(static_cast<int>(position_));
    ++position_;
    // An index without a pin is passed over and does not count towards n, so the loop goes on to
    // fill the request from later indexes.
    if (pin == nullptr) continue;
    pins[n] = pin;
    pin->AddRef();
    ++n;
  }
  if (fetched != nullptr) *fetched = n;
  return n == count ? S_OK : S_FALSE;
}

STDMETHODIMP CEnumPins::Skip(ULONG count) {
  if (version_ != filter_->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  const ULONG total = static_cast<ULONG>(filter_->GetPinCount());
  // Compares with what is left rather than adding to position_, so a huge count cannot wrap round.
  // With three pins and position 1, two are left: Skip(2) moves to 3 and returns S_OK, Skip(3)
  // also ends at 3 but returns S_FALSE. Capping position_ at total keeps the subtraction from
  // going below zero.
  if (count > total - (position_ < total ? position_ : total)) {
    position_ = total;
    return S_FALSE;
  }
  position_ += count;
  return S_OK;
}

STDMETHODIMP CEnumPins::Reset() {
  // Taking the current version is what makes the enumerator usable again after the pins changed;
  // the position restarts because old indexes may mean other pins.
  version_ = filter_->GetPinVersion();
  position_ = 0;
  return S_OK;
}

STDMETHODIMP CEnumPins::Clone(IEnumPins** out) {
  if (out == nullptr) return E_POINTER;
  // The constructor reads the filter's current version, so without this check a clone of an
  // outdated enumerator would pass as up to date with an old position.
  if (version_ != filter_->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  *out = new (std::nothrow) CEnumPins(filter_, position_);
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

}  // namespace quillora::directshow
