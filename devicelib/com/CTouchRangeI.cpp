/*
 * Implements a counted list of whole-number start and end pairs, the LONG counterpart of
 * CTouchRangeF. The count is put first, then the pairs by index. The two ends are stored
 * independently, so no order between them is enforced here.
 */
#include "devicelib/com/CTouchRangeI.h"

#include "devicelib/com/ComProperty.h"

namespace qm8_hid_library {

CTouchRangeI::CTouchRangeI(IUnknown* outer, Qm8IndexedTable<TouchRangeIEntry>::Allocate allocate)
    : CDualObject(outer), entries_(allocate) {}

HRESULT STDMETHODCALLTYPE CTouchRangeI::get_Count(SHORT* pVal) {
  // The output pointer is checked here because this getter does not go through a shared helper.
  if (!pVal) return E_POINTER;
  *pVal = entries_.Count();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CTouchRangeI::put_Count(SHORT newVal) { return PutCount(entries_, newVal); }

HRESULT STDMETHODCALLTYPE CTouchRangeI::get_Start(SHORT nIndex, LONG* pVal) {
  // The member pointer picks the field, and LONG(0) is the default handed in with it.
  return GetIndexed(entries_, nIndex, &TouchRangeIEntry::start, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeI::put_Start(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchRangeIEntry::start, newVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeI::get_End(SHORT nIndex, LONG* pVal) {
  return GetIndexed(entries_, nIndex, &TouchRangeIEntry::end, LONG(0), pVal);
}

HRESULT STDMETHODCALLTYPE CTouchRangeI::put_End(SHORT nIndex, LONG newVal) {
  return PutIndexed(entries_, nIndex, &TouchRangeIEntry::end, newVal);
}

}  // namespace qm8_hid_library
