#pragma once
// An indexed property bag with the object ranges of an object record, for COM clients (see
// Qm8IndexedTable for the count's rules). An index outside the count answers S_FALSE.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/com/Qm8IndexedTable.h"

namespace qm8_hid_library {

struct TouchRangeFEntry {
  FLOAT start;
  FLOAT end;
};

class CTouchRangeF : public CDualObject<ITouchRangeF> {
 public:
  explicit CTouchRangeF(IUnknown* outer, Qm8IndexedTable<TouchRangeFEntry>::Allocate allocate = &AllocateZeroedEntries<TouchRangeFEntry>);

  HRESULT STDMETHODCALLTYPE get_Count(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Count(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_Start(SHORT nIndex, FLOAT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Start(SHORT nIndex, FLOAT newVal) override;
  HRESULT STDMETHODCALLTYPE get_End(SHORT nIndex, FLOAT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_End(SHORT nIndex, FLOAT newVal) override;

 private:
  Qm8IndexedTable<TouchRangeFEntry> entries_;
};

}  // namespace qm8_hid_library
