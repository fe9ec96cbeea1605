/*
 * Declares a COM object that carries one gesture between a client and the library, on top of the
 * dual-interface base CDualObject. Its accessors come in get and put pairs, each pair backed by a
 * single private field. Nothing is computed from other fields, so keeping related values
 * consistent is up to whoever fills the object.
 */
#pragma once
// A property bag with the contents of a gesture record, for COM clients: every property holds what was
// last put. The object owns its strings.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

class CTouchGesture : public CDualObject<ITouchGesture> {
 public:
  explicit CTouchGesture(IUnknown* outer);
  // Needed for the message string, the one field that holds an allocation.
  ~CTouchGesture() override;

  HRESULT STDMETHODCALLTYPE get_Gesture(Gesture* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Gesture(Gesture newVal) override;
  HRESULT STDMETHODCALLTYPE get_FeasibleGestureMask(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_FeasibleGestureMask(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_X(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_X(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Y(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Y(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Zoom(FLOAT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Zoom(FLOAT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Message(BSTR* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Message(BSTR newVal) override;
  HRESULT STDMETHODCALLTYPE get_GroupId(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_GroupId(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Width(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Width(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Height(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Height(LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_IsZoom(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_IsZoom(VARIANT_BOOL newVal) override;

 private:
  // A new object reads as no action, with zeros in the numeric fields, until a client puts
  // something.
  Gesture gesture_ = gstNoAction;
  LONG feasibleGestureMask_ = 0;
  LONG x_ = 0;
  LONG y_ = 0;
  FLOAT zoom_ = 0;
  BSTR message_ = nullptr;  // owned; null reads as ""
  SHORT groupId_ = 0;
  LONG width_ = 0;
  LONG height_ = 0;
  // Zero is VARIANT_FALSE; COM's true is -1, not 1.
  VARIANT_BOOL isZoom_ = 0;
};

}  // namespace qm8_hid_library
