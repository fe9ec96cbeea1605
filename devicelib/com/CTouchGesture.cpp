/*
 * Implements the gesture object's property accessors as thin calls to shared helpers, with one
 * private field behind each get and put pair. Numbers, the gesture code and the zoom flag go
 * through GetProperty and PutProperty; the message goes through the text versions because it is an
 * allocated string. No accessor touches another property's field, so a client fills in a record
 * one property at a time and in any order.
 */
#include "devicelib/com/CTouchGesture.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {
// The outer unknown goes straight to the base class; the fields start from the defaults in the
// header.
CTouchGesture::CTouchGesture(IUnknown* outer) : CDualObject(outer) {}

CTouchGesture::~CTouchGesture() {
  // SysFreeString accepts null, so an object whose message was never set needs no check.
  SysFreeString(message_);
}


HRESULT STDMETHODCALLTYPE CTouchGesture::get_Gesture(Gesture* pVal) { return GetProperty(gesture_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Gesture(Gesture newVal) { return PutProperty(gesture_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_FeasibleGestureMask(LONG* pVal) { return GetProperty(feasibleGestureMask_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_FeasibleGestureMask(LONG newVal) { return PutProperty(feasibleGestureMask_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_X(LONG* pVal) { return GetProperty(x_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_X(LONG newVal) { return PutProperty(x_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_Y(LONG* pVal) { return GetProperty(y_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Y(LONG newVal) { return PutProperty(y_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_Zoom(FLOAT* pVal) { return GetProperty(zoom_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Zoom(FLOAT newVal) { return PutProperty(zoom_, newVal); }

// Uses the text helper because a BSTR is a pointer to an allocation, and a plain member copy would
// share it with the client.
HRESULT STDMETHODCALLTYPE CTouchGesture::get_Message(BSTR* pVal) { return GetTextProperty(message_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Message(BSTR newVal) { return PutTextProperty(message_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_GroupId(SHORT* pVal) { return GetProperty(groupId_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_GroupId(SHORT newVal) { return PutProperty(groupId_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_Width(LONG* pVal) { return GetProperty(width_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Width(LONG newVal) { return PutProperty(width_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::get_Height(LONG* pVal) { return GetProperty(height_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_Height(LONG newVal) { return PutProperty(height_, newVal); }

// Independent of the zoom factor: setting one does not update the other.
HRESULT STDMETHODCALLTYPE CTouchGesture::get_IsZoom(VARIANT_BOOL* pVal) { return GetProperty(isZoom_, pVal); }

HRESULT STDMETHODCALLTYPE CTouchGesture::put_IsZoom(VARIANT_BOOL newVal) { return PutProperty(isZoom_, newVal); }

}  // namespace qm8_hid_library
