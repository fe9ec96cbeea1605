/*
 * Implements the contact point object as a count plus an indexed table of entries. A client puts
 * the count first and then reads or writes single fields by index. The indexed accessors name
 * their field with a member pointer, so GetIndexed and PutIndexed handle the index for all of them
 * in one place.
 */
#include "devicelib/com/CTouchPoint.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {

// The allocator is passed in, so a caller can replace the zeroing default given in the header.
CTouchPoint::CTouchPoint(IUnknown* outer, Qm8IndexedTable<TouchPointEntry>::Allocate allocate)
    : CDualObject(outer), entries_(allocate) {}

// Reads the table's own count; no second copy is kept here that could drift from it.
HRESULT STDMETHODCALLTYPE CTouchPoint::get_Count(SHORT* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = entries_.Count();
  return S_OK;
}

// The result comes from PutCount, so clients have to check it before filling entries.
HRESULT STDMETHODCALLTYPE CTouchPoint::put_Count(SHORT newVal) { return PutCount(entries_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchPoint::get_X(SHORT nIndex, LONG* pVal) {
  return GetIndexed(entries_, nIndex, &TouchPointEntry::x, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::put_X(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchPointEntry::x, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::get_Y(SHORT nIndex, LONG* pVal) {
  return GetIndexed(entries_, nIndex, &TouchPointEntry::y, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::put_Y(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchPointEntry::y, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::get_Width(SHORT nIndex, LONG* pVal) {
  return GetIndexed(entries_, nIndex, &TouchPointEntry::width, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::put_Width(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchPointEntry::width, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::get_Height(SHORT nIndex, LONG* pVal) {
  return GetIndexed(entries_, nIndex, &TouchPointEntry::height, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::put_Height(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchPointEntry::height, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::get_Flag(SHORT nIndex, TouchEventFlag* pVal) {
  // The default handed in is tfUp, where the numeric fields hand in 0.
  return GetIndexed(entries_, nIndex, &TouchPointEntry::flag, TouchEventFlag(tfUp), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchPoint::put_Flag(SHORT nIndex, TouchEventFlag newVal) {
  return PutIndexed(entries_, nIndex, &TouchPointEntry::flag, newVal);
}

}  // namespace qm8_hid_library
