/*
 * Walks the system's video input devices and reads their names and paths from each moniker's
 * property bag. Listing and binding share one loop, forEachDevice, and differ in the visitor they
 * pass: one collects every device, the other stops at the first matching path and creates its
 * filter.
 */
#include "platform_windows/directshow/CaptureDevices.h"

#include <oaidl.h>
#include <ocidl.h>
#include <uuids.h>

#include <functional>

namespace quillora::directshow {

namespace {

std::wstring readProperty(IPropertyBag* bag, const wchar_t* name) {
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  // A missing property, or one of another type, gives an empty string. The length comes from the
  // BSTR itself, not from a search for a terminator.
  if (SUCCEEDED(bag->Read(name, &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  }
  VariantClear(&value);
  return text;
}

// Calls visit with each device's moniker and its description until visit returns false.
HRESULT forEachDevice(const std::function<bool(IMoniker*, const CaptureDevice&)>& visit) {
  ICreateDevEnum* devices = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devices));
  if (FAILED(hr)) return hr;
  IEnumMoniker* monikers = nullptr;
  hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0);
  devices->Release();
  // S_FALSE: the category is empty and there is no enumerator.
  if (hr != S_OK || monikers == nullptr) return FAILED(hr) ? hr : S_OK;
  IMoniker* moniker = nullptr;
  while (monikers->Next(1, &moniker, nullptr) == S_OK && moniker != nullptr) {
    CaptureDevice device;
    IPropertyBag* bag = nullptr;
    // A device whose property bag cannot be opened is still visited, with all three strings empty.
    if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
      device.name = readProperty(bag, L"FriendlyName");
      device.description = readProperty(bag, L"Description");
      device.path = readProperty(bag, L"DevicePath");
      bag->Release();
    }
    const bool goOn = visit(moniker, device);
    moniker->Release();
    moniker = nullptr;
    if (!goOn) break;
  }
  monikers->Release();
  return S_OK;
}

}  // namespace

std::vector<CaptureDevice> listCaptureDevices() {
  // Fails with RPC_E_CHANGED_MODE when the thread already has a single-threaded apartment; COM is
  // usable then, but this call must not be balanced. S_FALSE, already initialised in the same
  // mode, is a success and does need its CoUninitialize.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  std::vector<CaptureDevice> found;
  // The result is dropped, so a failed enumeration gives an empty list just as a system without
  // devices does.
  forEachDevice([&found](IMoniker*, const CaptureDevice& device) {
    found.push_back(device);
    return true;
  });
  if (SUCCEEDED(com)) CoUninitialize();
  return found;
}

HRESULT bindCaptureDevice(const std::wstring& path, IBaseFilter** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Devices without a path carry an empty one, so an empty argument would match the first of them.
  if (path.empty()) return E_INVALIDARG;
  // Stays as it is when the loop ends without a match.
  HRESULT bound = VFW_E_NOT_FOUND;
  const HRESULT hr = forEachDevice([&](IMoniker* moniker, const CaptureDevice& device) {
    if (device.path != path) return true;
    bound = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(out));
    if (FAILED(bound)) *out = nullptr;
    // Ends the walk even when binding failed, so the caller gets that device's own error.
    return false;
  });
  return FAILED(hr) ? hr : bound;
}

}  // namespace quillora::directshow
