/*
 * Implements a counted list of floating-point start and end pairs on the same helpers as the
 * contact points. The client sets the count, then fills each pair by index; start and end are
 * written separately and are not compared here.
 */
#include "devicelib/com/CTouchRangeF.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {

// The allocator reaches the table unchanged.
CTouchRangeF::CTouchRangeF(IUnknown* outer, Qm8IndexedTable<TouchRangeFEntry>::Allocate allocate)
    : CDualObject(outer), entries_(allocate) {}

HRESULT STDMETHODCALLTYPE CTouchRangeF::get_Count(SHORT* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = entries_.Count();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CTouchRangeF::put_Count(SHORT newVal) { return PutCount(entries_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchRangeF::get_Start(SHORT nIndex, FLOAT* pVal) {
  // The default is typed as FLOAT to match the field and the output.
  return GetIndexed(entries_, nIndex, &TouchRangeFEntry::start, FLOAT(0.0f), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeF::put_Start(SHORT nIndex, FLOAT newVal) {
  return PutIndexed(entries_, nIndex, &TouchRangeFEntry::start, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeF::get_End(SHORT nIndex, FLOAT* pVal) {
  return GetIndexed(entries_, nIndex, &TouchRangeFEntry::end, FLOAT(0.0f), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeF::put_End(SHORT nIndex, FLOAT newVal) {
  return PutIndexed(entries_, nIndex, &TouchRangeFEntry::end, newVal);
}

}  // namespace qm8_hid_library
