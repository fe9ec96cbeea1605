/*
 * Writes and removes the keys through which COM finds the module and its classes. Paths are built
 * from ids and ProgIDs as text, and small helpers turn each Win32 error into an HRESULT.
 * Registration runs through tables of path and value in order and stops at the first failure,
 * without undoing the steps already done. Running it again overwrites what is there.
 */
#include "devicelib/com/ComRegistry.h"

#include "devicelib/com/ComIds.h"

namespace qm8_hid_library {

namespace {

HRESULT FromWin32(LONG error) { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

// Creates (or opens) root\path and sets its default value when one is given.
HRESULT WriteKey(const std::wstring& path, const wchar_t* value) {
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                               nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) return FromWin32(error);
  if (value) {
    // The size is in bytes and counts the terminator: "1.0" gives (3 + 1) * 2 = 8.
    DWORD bytes = static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t));
    error = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes);
  }
  // The key is closed whether or not the value could be set.
  RegCloseKey(key);
  return FromWin32(error);
}

HRESULT WriteNamedValue(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                               nullptr, &key, nullptr);
  if (error != ERROR_SUCCESS) return FromWin32(error);
  DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  error = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
  RegCloseKey(key);
  return FromWin32(error);
}

// A key that is not there counts as removed.
HRESULT RemoveTree(const std::wstring& path) {
  LONG error = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
  if (error == ERROR_FILE_NOT_FOUND) return S_OK;
  if (error != ERROR_SUCCESS) return FromWin32(error);
  // The tree call may have removed the key itself already, so not finding it here is success too.
  error = RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str());
  return error == ERROR_FILE_NOT_FOUND ? S_OK : FromWin32(error);
}

constexpr wchar_t kModuleKeyName[] = L"AppID\\MvtdQm80.DLL";

}  // namespace

std::wstring GuidText(REFGUID id) {
  // The text of a GUID is 38 characters with its braces, 39 with the terminator, so 40 is enough.
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  return text;
}

HRESULT RegisterModuleKeys() {
  const std::wstring appId = GuidText(kAppId);
  HRESULT result = WriteKey(L"AppID\\" + appId, kAppIdName);
  if (SUCCEEDED(result)) result = WriteNamedValue(kModuleKeyName, L"AppID", appId);
  return result;
}

HRESULT UnregisterModuleKeys() {
  HRESULT result = RemoveTree(L"AppID\\" + GuidText(kAppId));
  // A failure on the first key leaves this second one in place.
  if (SUCCEEDED(result)) result = RemoveTree(kModuleKeyName);
  return result;
}

HRESULT RegisterClassKeys(const ComClassEntry& entry, const std::wstring& modulePath) {
  const std::wstring clsid = GuidText(*entry.clsid);
  const std::wstring progId = entry.progId;
  const std::wstring versioned = progId + L".1";
  const std::wstring classKey = L"CLSID\\" + clsid;
  struct KeyStep {
    std::wstring path;
    const wchar_t* value;
  };
  // The steps hold raw pointers into the local strings above, which must therefore outlive the
  // loop.
  const KeyStep progIdSteps[] = {
      {versioned, entry.description},
      {versioned + L"\\CLSID", clsid.c_str()},
      {progId, entry.description},
      {progId + L"\\CLSID", clsid.c_str()},
      {progId + L"\\CurVer", versioned.c_str()},
  };
  for (const KeyStep& step : progIdSteps) {
    HRESULT result = WriteKey(step.path, step.value);
    if (FAILED(result)) return result;
  }
  // The class key is removed before it is rewritten so that no value or subkey of an earlier
  // registration survives. The ProgID keys above are only overwritten.
  HRESULT result = RemoveTree(classKey);
  if (FAILED(result)) return result;
  const std::wstring typeLib = GuidText(LIBID_MvtdQm802Lib);
  const std::wstring toolbox = modulePath + L", 102";
  // The status is stored as decimal text: 0x20591 becomes "132497".
  const std::wstring miscStatus = std::to_wstring(kControlMiscStatus);
  // The parent comes first. A null value, as for Programmable, creates the key without setting a
  // default value, since its presence alone is the mark.
  const KeyStep classSteps[] = {
      {classKey, entry.description},
      {classKey + L"\\ProgID", versioned.c_str()},
      {classKey + L"\\VersionIndependentProgID", progId.c_str()},
      {classKey + L"\\Programmable", nullptr},
      {classKey + L"\\InprocServer32", modulePath.c_str()},
      {classKey + L"\\TypeLib", typeLib.c_str()},
  };
  for (const KeyStep& step : classSteps) {
    result = WriteKey(step.path, step.value);
    if (FAILED(result)) return result;
  }
  result = WriteNamedValue(classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment");
  if (SUCCEEDED(result) && entry.writesAppId) result = WriteNamedValue(classKey, L"AppID", GuidText(kAppId));
  // A class that is not a control is finished here, and an earlier failure leaves by the same way.
  if (FAILED(result) || !entry.control) return result;
  const KeyStep controlSteps[] = {
      {classKey + L"\\Control", nullptr},
      {classKey + L"\\ToolboxBitmap32", toolbox.c_str()},
      {classKey + L"\\MiscStatus", L"0"},
      {classKey + L"\\MiscStatus\\1", miscStatus.c_str()},
      {classKey + L"\\Version", L"1.0"},
  };
  for (const KeyStep& step : controlSteps) {
    result = WriteKey(step.path, step.value);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT UnregisterClassKeys(const ComClassEntry& entry) {
  const std::wstring progId = entry.progId;
  // The ProgIDs go before the class key. After a failure the call can be repeated, because keys
  // already gone count as removed.
  const std::wstring paths[] = {progId + L".1", progId, L"CLSID\\" + GuidText(*entry.clsid)};
  for (const std::wstring& path : paths) {
    HRESULT result = RemoveTree(path);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace qm8_hid_library
