#pragma once
// For the tests of the library's COM face under Wine: the simulated library loaded from
// the test's build folder ("sim\MvtdQm802_x86.dll"), its entry points, and late-bound
// calls as a script host makes them (GetIDsOfNames, then Invoke).
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace qm8_hid_library {

struct ComLibraryEntries {
  HMODULE module = nullptr;
  HRESULT(STDAPICALLTYPE* canUnloadNow)() = nullptr;
  HRESULT(STDAPICALLTYPE* getClassObject)(REFCLSID, REFIID, void**) = nullptr;
  HRESULT(STDAPICALLTYPE* install)(BOOL, LPCWSTR) = nullptr;
  HRESULT(STDAPICALLTYPE* registerServer)() = nullptr;
  HRESULT(STDAPICALLTYPE* unregisterServer)() = nullptr;
};

inline std::wstring TestFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

inline std::wstring SimLibraryPath() { return TestFolder() + L"sim\\MvtdQm802_x86.dll"; }

inline ComLibraryEntries LoadComLibrary() {
  ComLibraryEntries entries;
  entries.module = LoadLibraryW(SimLibraryPath().c_str());
  if (!entries.module) return entries;
  auto find = [&](const char* name) { return GetProcAddress(entries.module, name); };
  entries.canUnloadNow = reinterpret_cast<decltype(entries.canUnloadNow)>(find("DllCanUnloadNow"));
  entries.getClassObject = reinterpret_cast<decltype(entries.getClassObject)>(find("DllGetClassObject"));
  entries.install = reinterpret_cast<decltype(entries.install)>(find("DllInstall"));
  entries.registerServer = reinterpret_cast<decltype(entries.registerServer)>(find("DllRegisterServer"));
  entries.unregisterServer = reinterpret_cast<decltype(entries.unregisterServer)>(find("DllUnregisterServer"));
  return entries;
}

inline bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// One argument of a late-bound call.
inline VARIANT ShortArgument(SHORT value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I2;
  V_I2(&v) = value;
  return v;
}

inline DISPID DispatchId(IDispatch* object, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return DISPID_UNKNOWN;
  return id;
}

// Reads a property (indexed when arguments are given, in the order they are written).
inline HRESULT LateGet(IDispatch* object, const wchar_t* name, std::vector<VARIANT> arguments, VARIANT* result) {
  VariantInit(result);
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return object->Invoke(DispatchId(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                        result, nullptr, nullptr);
}

// Writes a property: the index arguments, then the value.
inline HRESULT LatePut(IDispatch* object, const wchar_t* name, std::vector<VARIANT> arguments, VARIANT value) {
  std::vector<VARIANT> reversed;
  reversed.push_back(value);
  reversed.insert(reversed.end(), arguments.rbegin(), arguments.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed.data(), &named, static_cast<UINT>(reversed.size()), 1};
  return object->Invoke(DispatchId(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                        nullptr, nullptr, nullptr);
}

// Calls a method whose arguments are given in the order they are written.
inline HRESULT LateCall(IDispatch* object, const wchar_t* name, std::vector<VARIANT> arguments, VARIANT* result) {
  VariantInit(result);
  std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  return object->Invoke(DispatchId(object, name), IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result,
                        nullptr, nullptr);
}

}  // namespace qm8_hid_library
