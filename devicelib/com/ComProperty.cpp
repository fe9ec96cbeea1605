/*
 * Copies text in both directions, so the object and its client each free their own BSTR.
 */
#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {

HRESULT GetTextProperty(BSTR stored, BSTR* value) {
  if (!value) return E_POINTER;
  *value = SysAllocString(stored ? stored : L"");
  return *value ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutTextProperty(BSTR& stored, BSTR value) {
  BSTR copy = nullptr;
  if (value) {
    // Copying before freeing keeps the old text when allocation fails.
    copy = SysAllocString(value);
    if (!copy) return E_OUTOFMEMORY;
  }
  SysFreeString(stored);
  stored = copy;
  return S_OK;
}

}  // namespace qm8_hid_library
