#pragma once
// An indexed property bag with the contact points of a touch record, for COM clients (see
// Qm8IndexedTable for the count's rules). An index outside the count answers S_FALSE.
#include "devicelib/com/CDualObject.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/com/Qm8IndexedTable.h"

namespace qm8_hid_library {

struct TouchPointEntry {
  LONG x;
  LONG y;
  LONG width;
  LONG height;
  TouchEventFlag flag;
};

class CTouchPoint : public CDualObject<ITouchPoint> {
 public:
  explicit CTouchPoint(IUnknown* outer, Qm8IndexedTable<TouchPointEntry>::Allocate allocate = &AllocateZeroedEntries<TouchPointEntry>);

  HRESULT STDMETHODCALLTYPE get_Count(SHORT* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Count(SHORT newVal) override;
  HRESULT STDMETHODCALLTYPE get_X(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_X(SHORT nIndex, LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Y(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Y(SHORT nIndex, LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Width(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Width(SHORT nIndex, LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Height(SHORT nIndex, LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Height(SHORT nIndex, LONG newVal) override;
  HRESULT STDMETHODCALLTYPE get_Flag(SHORT nIndex, TouchEventFlag* pVal) override;
  HRESULT STDMETHODCALLTYPE put_Flag(SHORT nIndex, TouchEventFlag newVal) override;

 private:
  Qm8IndexedTable<TouchPointEntry> entries_;
};

}  // namespace qm8_hid_library
