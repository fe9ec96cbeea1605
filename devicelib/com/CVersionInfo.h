#pragma once
// A property bag with the contents of a version record, for COM clients: every property holds what was
// last put. The object owns its strings.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

class CVersionInfo : public CDualObject<IVersionInfo> {
 public:
  explicit CVersionInfo(IUnknown* outer);
  ~CVersionInfo() override;

  HRESULT STDMETHODCALLTYPE get_NV(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_NV(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Major(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Major(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Minor(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Minor(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_ModelNumber(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_ModelNumber(SHORT newVal) override;

 private:
  SHORT nV_ = 0;
  SHORT major_ = 0;
  SHORT minor_ = 0;
  SHORT modelNumber_ = 0;
};

}  // namespace qm8_hid_library
