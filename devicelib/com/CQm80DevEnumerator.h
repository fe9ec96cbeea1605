#pragma once
// Lists the device paths of the sensors that match a vendor and product id (HID
// interface 1), so that a client can open one by its path. It holds no device open and
// keeps copies of the paths of its last enumeration.
#include <string>
#include <vector>

#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

class CQm80DevEnumerator : public CDualObject<IQm80DevEnumerator> {
 public:
  explicit CQm80DevEnumerator(IUnknown* outer);

  // pbOK is always 1 (not VARIANT_TRUE).
  HRESULT STDMETHODCALLTYPE Enumerate(LONG VID, LONG PID, VARIANT_BOOL* pbOK) override;
  HRESULT STDMETHODCALLTYPE GetDevCount(SHORT* pnDevCnt) override;
  // A copy of path nIndex, or an empty string outside the list.
  HRESULT STDMETHODCALLTYPE GetDevPath(SHORT nIndex, BSTR* psDevPath) override;

  static constexpr int32_t kInterfaceNumber = 1;

 private:
  int16_t count_ = 0;
  std::vector<std::wstring> paths_;
};

}  // namespace qm8_hid_library
