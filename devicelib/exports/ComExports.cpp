// DllMain and the five COM entry points: each asks the merged proxy/stub code and the
// module object in the order the library's contract fixes.
#include "devicelib/com/CMvtdQm80Module.h"
#include "devicelib/com/ComProxyStub.h"
#include "devicelib/exports/LibraryPort.h"
#include "devicelib/handle/Qm8Hid.h"

using qm8_hid_library::CMvtdQm80Module;
using qm8_hid_library::ComPerUserClassesScope;

namespace {

HRESULT RegisterAll() {
  HRESULT result = CMvtdQm80Module::Get().RegisterServer();
  if (FAILED(result)) return result;
  return PrxDllRegisterServer();
}

HRESULT UnregisterAll() {
  HRESULT result = CMvtdQm80Module::Get().UnregisterServer();
  if (FAILED(result)) return result;
  // The proxy/stub's own unregistration removes only what it finds registered as its.
  result = PrxDllRegisterServer();
  if (FAILED(result)) return result;
  return PrxDllUnregisterServer();
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (!PrxDllMain(instance, reason, reserved)) return FALSE;
  if (reason == DLL_PROCESS_ATTACH) CMvtdQm80Module::Get().SetInstance(instance);
  return TRUE;
}

HRESULT STDAPICALLTYPE DllCanUnloadNow(void) {
  HRESULT result = PrxDllCanUnloadNow();
  if (result != S_OK) return FAILED(result) ? result : S_FALSE;
  return CMvtdQm80Module::Get().LockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (PrxDllGetClassObject(clsid, riid, object) == S_OK) return S_OK;
  qm8_hid_library::Qm8HidUsePort(&qm8_hid_library::LibraryPort());
  return CMvtdQm80Module::Get().GetClassObject(clsid, riid, object);
}

HRESULT STDAPICALLTYPE DllRegisterServer(void) {
  ComPerUserClassesScope scope(CMvtdQm80Module::Get().PerUser());
  if (FAILED(scope.Result())) return scope.Result();
  return RegisterAll();
}

HRESULT STDAPICALLTYPE DllUnregisterServer(void) {
  ComPerUserClassesScope scope(CMvtdQm80Module::Get().PerUser());
  if (FAILED(scope.Result())) return scope.Result();
  return UnregisterAll();
}

// "user" (any letter case, nothing after it) registers for the current user from then
// on; a failed install removes what it wrote.
HRESULT STDAPICALLTYPE DllInstall(BOOL install, LPCWSTR commandLine) {
  if (commandLine && _wcsnicmp(commandLine, L"user", 5) == 0) CMvtdQm80Module::Get().SetPerUser();
  if (!install) return DllUnregisterServer();
  HRESULT result = DllRegisterServer();
  if (FAILED(result)) DllUnregisterServer();
  return result;
}

}  // extern "C"
