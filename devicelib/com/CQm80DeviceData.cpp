/*
 * Backs a small COM property bag. Each accessor only passes its own field to a shared helper, so
 * null handling and result codes are decided there and not here, while the destructor frees the
 * one string held.
 */
#include "devicelib/com/CQm80DeviceData.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {
CQm80DeviceData::CQm80DeviceData(IUnknown* outer) : CDualObject(outer) {}

CQm80DeviceData::~CQm80DeviceData() {
  // SysFreeString accepts null, so a path that was never put needs no check.
  SysFreeString(devicePath_);
}


HRESULT STDMETHODCALLTYPE CQm80DeviceData::get_DevicePath(BSTR* pVal) { return GetTextProperty(devicePath_, pVal); }

HRESULT STDMETHODCALLTYPE CQm80DeviceData::put_DevicePath(BSTR newVal) { return PutTextProperty(devicePath_, newVal); }

HRESULT STDMETHODCALLTYPE CQm80DeviceData::get_DeviceId(LONG* pVal) { return GetProperty(deviceId_, pVal); }

HRESULT STDMETHODCALLTYPE CQm80DeviceData::put_DeviceId(LONG newVal) { return PutProperty(deviceId_, newVal); }

HRESULT STDMETHODCALLTYPE CQm80DeviceData::get_Extra(LONG* pVal) { return GetProperty(extra_, pVal); }

HRESULT STDMETHODCALLTYPE CQm80DeviceData::put_Extra(LONG newVal) { return PutProperty(extra_, newVal); }

}  // namespace qm8_hid_library
