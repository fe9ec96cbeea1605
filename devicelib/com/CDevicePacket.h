/*
 * Declares a COM object that carries the fields of a device record through the dual interface
 * IDevicePacket. CDualObject supplies IUnknown and IDispatch, so this class adds the accessors and
 * the storage behind them. The scalars start at 0 and need no cleanup; the constructor and
 * destructor bodies deal with the VARIANT.
 */
#pragma once
// A property bag with the contents of a device record, for COM clients: every property holds what was
// last put. The object owns its strings and its VARIANT.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

class CDevicePacket : public CDualObject<IDevicePacket> {
 public:
  // Public because CComObjectRoot::Create builds an object with new T(outer); outer is null when
  // the packet is not aggregated.
  explicit CDevicePacket(IUnknown* outer);
  // Reached through the virtual destructor of CComObjectRoot when the inner unknown's count falls
  // to 0.
  ~CDevicePacket() override;

  HRESULT STDMETHODCALLTYPE get_Flag(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Flag(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_TouchObjectCount(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_TouchObjectCount(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_MouseButtons(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_MouseButtons(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_MouseWheel(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_MouseWheel(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_MousePosX(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_MousePosX(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_MousePosY(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_MousePosY(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_TouchPosX(FLOAT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_TouchPosX(FLOAT newVal) override;
  HRESULT STDMETHODCALLTYPE get_TouchPosY(FLOAT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_TouchPosY(FLOAT newVal) override;
  HRESULT STDMETHODCALLTYPE get_KeyboardModifier(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_KeyboardModifier(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_KeyboardReserved(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_KeyboardReserved(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_KeyboardKeys(VARIANT* Keys) override;
  // Takes the VARIANT by value, but the caller still owns its contents; the packet keeps a copy.
  HRESULT STDMETHODCALLTYPE put_KeyboardKeys(VARIANT newVal) override;

 private:
  SHORT flag_ = 0;
  SHORT touchObjectCount_ = 0;
  SHORT mouseButtons_ = 0;
  SHORT mouseWheel_ = 0;
  LONG mousePosX_ = 0;
  LONG mousePosY_ = 0;
  FLOAT touchPosX_ = 0;
  FLOAT touchPosY_ = 0;
  SHORT keyboardModifier_ = 0;
  SHORT keyboardReserved_ = 0;
  // Copying a packet is deleted in CComObjectRoot, so two packets cannot end up clearing the same
  // contents.
  VARIANT keyboardKeys_;  // owned; VT_EMPTY at the start
};

}  // namespace qm8_hid_library
