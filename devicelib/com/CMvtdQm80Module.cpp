/*
 * Keeps the process-wide state of the COM server, hands out class factories and writes or removes
 * the registration. GetClassObject looks a class id up in kComClasses and asks the factory at the
 * same index. RegisterServer and UnregisterServer run step by step until one fails, and PerUser()
 * decides which type library functions they call. ComPerUserClassesScope is separate from that
 * flag: it redirects HKEY_CLASSES_ROOT for as long as it lives.
 */
#include "devicelib/com/CMvtdQm80Module.h"

#include "devicelib/com/CClassFactory.h"
#include "devicelib/com/ComIds.h"
#include "devicelib/com/ComRegistry.h"

namespace qm8_hid_library {

namespace {

// The per-user forms are not in the toolchain's headers: taken from oleaut32 by name.
using RegisterForUser = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUser = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// Finds only a library that is already loaded and takes no reference on it. Null means the module
// or the function is absent, which the callers turn into E_NOTIMPL.
FARPROC OleAutomationFunction(const char* name) {
  HMODULE oleAutomation = GetModuleHandleW(L"oleaut32.dll");
  return oleAutomation ? GetProcAddress(oleAutomation, name) : nullptr;
}

HRESULT RegisterTypeLibrary(const std::wstring& path, bool perUser) {
  ITypeLib* library = nullptr;
  // REGKIND_NONE loads the library without registering it, so the choice between user and machine
  // stays with the code below.
  HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(result)) return result;
  // The registration functions take a non-const string, hence the writable copy.
  std::wstring file = path;
  if (perUser) {
    auto registerForUser = reinterpret_cast<RegisterForUser>(OleAutomationFunction("RegisterTypeLibForUser"));
    result = registerForUser ? registerForUser(library, &file[0], nullptr) : E_NOTIMPL;
  } else {
    result = RegisterTypeLib(library, &file[0], nullptr);
  }
  library->Release();
  return result;
}

HRESULT UnregisterTypeLibrary(bool perUser) {
  // Never registered: nothing to remove (the system answers that case differently).
  HKEY key = nullptr;
  const std::wstring path = L"TypeLib\\" + GuidText(LIBID_MvtdQm802Lib) + L"\\1.0";
  // The lookup follows the redirection of HKEY_CLASSES_ROOT when a ComPerUserClassesScope is
  // alive.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return S_OK;
  RegCloseKey(key);
  HRESULT result;
  if (perUser) {
    auto unregisterForUser = reinterpret_cast<UnregisterForUser>(OleAutomationFunction("UnRegisterTypeLibForUser"));
    result = unregisterForUser ? unregisterForUser(LIBID_MvtdQm802Lib, kTypeLibMajor, kTypeLibMinor, LOCALE_NEUTRAL,
                                                   kTypeLibSysKind)
                               : E_NOTIMPL;
  } else {
    result = UnRegisterTypeLib(LIBID_MvtdQm802Lib, kTypeLibMajor, kTypeLibMinor, LOCALE_NEUTRAL, kTypeLibSysKind);
  }
  return result;
}

}  // namespace

CMvtdQm80Module& CMvtdQm80Module::Get() {
  static CMvtdQm80Module module;
  return module;
}

std::wstring CMvtdQm80Module::ModulePath() const {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameW(instance_, path, MAX_PATH + 1);
  // A path that does not fit fills the buffer and returns its full size, MAX_PATH + 1, so a
  // greater length means a truncated path. RegisterServer turns the empty answer into
  // E_UNEXPECTED.
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return std::wstring(path, length);
}

HRESULT CMvtdQm80Module::GetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Made once, never freed: a factory may be held past the module's last lock.
  static CClassFactory factories[kComClassCount] = {
      CClassFactory(kComClasses[0]), CClassFactory(kComClasses[1]), CClassFactory(kComClasses[2]),
      CClassFactory(kComClasses[3]), CClassFactory(kComClasses[4]), CClassFactory(kComClasses[5]),
      CClassFactory(kComClasses[6]), CClassFactory(kComClasses[7]), CClassFactory(kComClasses[8])};
  for (int i = 0; i < kComClassCount; ++i) {
    // factories and kComClasses share their index, so a new class needs its entry at the same
    // place in both.
    if (IsEqualCLSID(*kComClasses[i].clsid, clsid)) return factories[i].QueryInterface(riid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CMvtdQm80Module::RegisterServer() {
  const std::wstring path = ModulePath();
  if (path.empty()) return E_UNEXPECTED;
  HRESULT result = RegisterModuleKeys();
  for (int i = 0; SUCCEEDED(result) && i < kComClassCount; ++i) result = RegisterClassKeys(kComClasses[i], path);
  if (SUCCEEDED(result)) result = RegisterTypeLibrary(path, PerUser());
  return result;
}

HRESULT CMvtdQm80Module::UnregisterServer() {
  HRESULT result = UnregisterModuleKeys();
  for (int i = 0; SUCCEEDED(result) && i < kComClassCount; ++i) result = UnregisterClassKeys(kComClasses[i]);
  if (SUCCEEDED(result)) result = UnregisterTypeLibrary(PerUser());
  return result;
}

ComPerUserClassesScope::ComPerUserClassesScope(bool perUser) {
  // Without the redirection classes_ stays null, Result() is S_OK and the destructor has nothing
  // to undo.
  if (!perUser) return;
  LONG error = RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                               KEY_ALL_ACCESS, nullptr, &classes_, nullptr);
  if (error == ERROR_SUCCESS) error = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_);
  result_ = error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
}

ComPerUserClassesScope::~ComPerUserClassesScope() {
  if (!classes_) return;
  // A null key restores the normal meaning of HKEY_CLASSES_ROOT; this comes before the key it was
  // mapped to is closed.
  RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
  RegCloseKey(classes_);
}

}  // namespace qm8_hid_library
