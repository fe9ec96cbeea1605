/*
 * Stores the fields of a device record as independent COM properties. Each scalar getter and
 * setter hands its own member to GetProperty or PutProperty. keyboardKeys_ differs: it is a
 * VARIANT that may own memory, so it is initialised in the constructor, copied with VariantCopy on
 * the way in and out, and cleared in the destructor.
 */
#include "devicelib/com/CDevicePacket.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {
CDevicePacket::CDevicePacket(IUnknown* outer) : CDualObject(outer) {
  // Needed before any other use: VariantClear looks at the type tag, which would otherwise be
  // indeterminate.
  VariantInit(&keyboardKeys_);
}

CDevicePacket::~CDevicePacket() {
  // Frees the string or array, or releases the interface, that the last put left here; for
  // VT_EMPTY there is nothing to free.
  VariantClear(&keyboardKeys_);
}


HRESULT STDMETHODCALLTYPE CDevicePacket::get_Flag(SHORT* pVal) { return GetProperty(flag_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_Flag(SHORT newVal) { return PutProperty(flag_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_TouchObjectCount(SHORT* pVal) { return GetProperty(touchObjectCount_, pVal); }

// The count is not tied to the position properties: there is one touchPosX_ and one touchPosY_
// whatever number is put here.
HRESULT STDMETHODCALLTYPE CDevicePacket::put_TouchObjectCount(SHORT newVal) { return PutProperty(touchObjectCount_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_MouseButtons(SHORT* pVal) { return GetProperty(mouseButtons_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_MouseButtons(SHORT newVal) { return PutProperty(mouseButtons_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_MouseWheel(SHORT* pVal) { return GetProperty(mouseWheel_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_MouseWheel(SHORT newVal) { return PutProperty(mouseWheel_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_MousePosX(LONG* pVal) { return GetProperty(mousePosX_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_MousePosX(LONG newVal) { return PutProperty(mousePosX_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_MousePosY(LONG* pVal) { return GetProperty(mousePosY_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_MousePosY(LONG newVal) { return PutProperty(mousePosY_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_TouchPosX(FLOAT* pVal) { return GetProperty(touchPosX_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_TouchPosX(FLOAT newVal) { return PutProperty(touchPosX_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_TouchPosY(FLOAT* pVal) { return GetProperty(touchPosY_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_TouchPosY(FLOAT newVal) { return PutProperty(touchPosY_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_KeyboardModifier(SHORT* pVal) { return GetProperty(keyboardModifier_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_KeyboardModifier(SHORT newVal) { return PutProperty(keyboardModifier_, newVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::get_KeyboardReserved(SHORT* pVal) { return GetProperty(keyboardReserved_, pVal); }

HRESULT STDMETHODCALLTYPE CDevicePacket::put_KeyboardReserved(SHORT newVal) { return PutProperty(keyboardReserved_, newVal); }

// The caller's VARIANT is cleared by the copy.
HRESULT STDMETHODCALLTYPE CDevicePacket::get_KeyboardKeys(VARIANT* Keys) {
  if (!Keys) return E_POINTER;
  // The caller must clear its copy later, and must pass an initialised VARIANT, since the old
  // contents are examined and freed first.
  return VariantCopy(Keys, &keyboardKeys_);
}

HRESULT STDMETHODCALLTYPE CDevicePacket::put_KeyboardKeys(VARIANT newVal) {
  VARIANT copy;
  VariantInit(&copy);
  // The copy is made before the old value goes, so a failure leaves the property as it was.
  HRESULT result = VariantCopy(&copy, &newVal);
  if (FAILED(result)) return result;
  VariantClear(&keyboardKeys_);
  // The plain struct assignment moves ownership into the member, so the local must not be cleared
  // afterwards.
  keyboardKeys_ = copy;
  return S_OK;
}

}  // namespace qm8_hid_library
