#pragma once
// The registry keys of the module and of each class under HKEY_CLASSES_ROOT, written
// by code in place of registrar scripts. Each function returns the first failure.
#include <string>

#include "devicelib/com/ComClassTable.h"

namespace qm8_hid_library {

// AppID\{AppID} = "MvtdQm80" and AppID\MvtdQm80.DLL with the named value AppID.
HRESULT RegisterModuleKeys();
HRESULT UnregisterModuleKeys();

// The ProgIDs with and without version, and CLSID\{clsid} (removed and written whole);
// the control's keys besides. modulePath is the library file.
HRESULT RegisterClassKeys(const ComClassEntry& entry, const std::wstring& modulePath);
// Every key the registration added; the CLSID parent stays.
HRESULT UnregisterClassKeys(const ComClassEntry& entry);

// The text form of an id, "{XXXXXXXX-XXXX-...}".
std::wstring GuidText(REFGUID id);

}  // namespace qm8_hid_library
