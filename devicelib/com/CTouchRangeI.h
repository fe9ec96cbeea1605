#pragma once
// An indexed property bag with the detection ranges of a detection record, for COM clients (see
// Qm8IndexedTable for the count's rules). An index outside the count answers S_FALSE.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/com/Qm8IndexedTable.h"

namespace qm8_hid_library {

struct TouchRangeIEntry {
  LONG start;
  LONG end;
};

class CTouchRangeI : public CDualObject<ITouchRangeI> {
 public:
  explicit CTouchRangeI(IUnknown* outer, Qm8IndexedTable<TouchRangeIEntry>::Allocate allocate = &AllocateZeroedEntries<TouchRangeIEntry>);

  HRESULT STDMETHODCALLTYPE get_Count(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Count(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Start(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Start(SHORT nIndex, LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_End(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_End(SHORT nIndex, LONG newVal) override;

 private:
  Qm8IndexedTable<TouchRangeIEntry> entries_;
};

}  // namespace qm8_hid_library
