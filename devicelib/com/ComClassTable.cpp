/*
 * Ties each class id to its registration data and to the function that makes its objects.
 * FindComClass scans the table by id and hands back a pointer to the static entry, whose create
 * function can then be called with the outer object and the wanted interface.
 */
#include "devicelib/com/ComClassTable.h"

#include "devicelib/com/CComObjectRoot.h"
#include "devicelib/com/CDevicePacket.h"
#include "devicelib/com/CQm80DevEnumerator.h"
#include "devicelib/com/CQm80Device.h"
#include "devicelib/com/CQm80DeviceData.h"
#include "devicelib/com/CTouchGesture.h"
#include "devicelib/com/CTouchPoint.h"
#include "devicelib/com/CTouchRangeF.h"
#include "devicelib/com/CTouchRangeI.h"
#include "devicelib/com/CVersionInfo.h"
#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

namespace {

// Each instantiation is a plain function with the ComCreateFunction signature, so its address can
// be stored in the table.
template <class T>
HRESULT CreateObject(IUnknown* outer, REFIID riid, void** object) {
  return CComObjectRoot::Create<T>(outer, riid, object);
}

}  // namespace

// Keep the number of rows equal to kComClassCount: a shorter list still compiles, but leaves null
// clsid pointers that FindComClass would dereference.
const ComClassEntry kComClasses[kComClassCount] = {
    {&CLSID_Qm80Device, L"MvtdQm80.Qm80Device", L"Morvantide Qm80-Device2 Control", true, true, &CQm80Device::Create},
    {&CLSID_TouchPoint, L"MvtdQm80.TouchPoint", L"TouchPoint Class", true, false, CreateObject<CTouchPoint>},
    {&CLSID_TouchGesture, L"MvtdQm80.TouchGesture", L"TouchGesture Class", true, false, CreateObject<CTouchGesture>},
    {&CLSID_VersionInfo, L"MvtdQm80.VersionInfo", L"VersionInfo Class", true, false, CreateObject<CVersionInfo>},
    {&CLSID_Qm80DevEnumerator, L"MvtdQm80.Qm80DevEnumerator", L"Qm80DevEnumerator Class", false, false,
     CreateObject<CQm80DevEnumerator>},
    {&CLSID_Qm80DeviceData, L"MvtdQm80.Qm80DeviceData", L"Qm80DeviceData Class", false, false,
     CreateObject<CQm80DeviceData>},
    {&CLSID_TouchRangeF, L"MvtdQm80.TouchRangeF", L"TouchRangeF Class", false, false, CreateObject<CTouchRangeF>},
    {&CLSID_TouchRangeI, L"MvtdQm80.TouchRangeI", L"TouchRangeI Class", false, false, CreateObject<CTouchRangeI>},
    {&CLSID_DevicePacket, L"MvtdQm80.DevicePacket", L"DevicePacket Class", false, false, CreateObject<CDevicePacket>},
};

const ComClassEntry* FindComClass(REFCLSID clsid) {
  for (const ComClassEntry& entry : kComClasses) {
    if (IsEqualCLSID(*entry.clsid, clsid)) return &entry;
  }
  // Null means the id matched no row.
  return nullptr;
}

}  // namespace qm8_hid_library
