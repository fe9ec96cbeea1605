/*
 * Walks COM enumerators to pick one filter out of a system category and one free pin out of a
 * filter. Both functions null the out pointer before they search and release every interface they
 * do not hand over, so the caller owns exactly the one reference it receives. COM must be
 * initialised on the calling thread for the filter search.
 */
#include "platform_windows/avirecord/FilterLookup.h"

#include <oaidl.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <cwchar>

namespace quillora::record {

HRESULT findFilterByFriendlyName(const CLSID& category, const wchar_t* name, IBaseFilter** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (name == nullptr) return kFilterNotFound;
  ICreateDevEnum* devices = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  IEnumMoniker* monikers = nullptr;
  hr = devices->CreateClassEnumerator(category, &monikers, 0);
  devices->Release();
  if (FAILED(hr)) return hr;
  if (monikers == nullptr) return kFilterNotFound;  // an empty category (S_FALSE)
  IMoniker* moniker = nullptr;
  // The loop runs to the end even after a match, which is why the last filter of a name wins. A
  // match that cannot be bound leaves an earlier one in place.
  while (monikers->Next(1, &moniker, nullptr) == S_OK) {
    IPropertyBag* properties = nullptr;
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&properties)))) {
      VARIANT value;
      VariantInit(&value);
      if (SUCCEEDED(properties->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR &&
          value.bstrVal != nullptr && std::wcscmp(value.bstrVal, name) == 0) {
        IBaseFilter* filter = nullptr;
        if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter)))) {
          // The earlier match gives up its reference before it is replaced.
          if (*out != nullptr) (*out)->Release();
          *out = filter;
        }
      }
      // Frees the string that Read allocated, whether or not it matched.
      VariantClear(&value);
      properties->Release();
    }
    moniker->Release();
  }
  monikers->Release();
  return *out != nullptr ? S_OK : kFilterNotFound;
}

HRESULT findUnconnectedPin(PIN_DIRECTION direction, IBaseFilter* filter, IPin** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (filter == nullptr) return E_POINTER;
  IEnumPins* pins = nullptr;
  HRESULT hr = filter->EnumPins(&pins);
  if (FAILED(hr)) return hr;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION pinDirection;
    hr = pin->QueryDirection(&pinDirection);
    if (FAILED(hr)) {
      pin->Release();
      pins->Release();
      return hr;
    }
    if (pinDirection == direction) {
      IPin* peer = nullptr;
      // The reference that Next gave passes to the caller here, so only the enumerator is
      // released.
      if (pin->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED) {
        *out = pin;
        pins->Release();
        return S_OK;
      }
      // A connected pin returned its peer with a reference added.
      if (peer != nullptr) peer->Release();
    }
    pin->Release();
  }
  pins->Release();
  return S_OK;
}

}  // namespace quillora::record
