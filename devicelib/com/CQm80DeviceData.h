#pragma once
// A property bag with which sensor an event comes from, for COM clients: every property holds what was
// last put. The object owns its strings.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

class CQm80DeviceData : public CDualObject<IQm80DeviceData> {
 public:
  explicit CQm80DeviceData(IUnknown* outer);
  ~CQm80DeviceData() override;

  HRESULT STDMETHODCALLTYPE get_DevicePath(BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE put_DevicePath(BSTR newVal) override;
  HRESULT STDMETHODCALLTYPE get_DeviceId(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_DeviceId(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Extra(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Extra(LONG newVal) override;

 private:
  BSTR devicePath_ = nullptr;  // owned; null reads as ""
  LONG deviceId_ = 0;
  LONG extra_ = 0;
};

}  // namespace qm8_hid_library
