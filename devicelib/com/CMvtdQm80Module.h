#pragma once
// The module object of the library's COM face: its instance, the lock count of living
// objects and server locks, the per-user flag, the class factories and the
// registration of the module, its classes and its type library.
#include <string>

#include "ComBase.h"

namespace qm8_hid_library {

class CMvtdQm80Module {
 public:
  static CMvtdQm80Module& Get();

  // The library's own instance; the file whose path the registration writes.
  void SetInstance(HINSTANCE instance) { instance_ = instance; }
  HINSTANCE Instance() const { return instance_; }
  std::wstring ModulePath() const;

  LONG Lock() { return InterlockedIncrement(&locks_); }
  LONG Unlock() { return InterlockedDecrement(&locks_); }
  LONG LockCount() const { return locks_; }

  // Once on, it stays on for the life of the process.
  void SetPerUser() { InterlockedExchange(&perUser_, 1); }
  bool PerUser() const { return perUser_ != 0; }

  // A factory for a class of the table, else CLASS_E_CLASSNOTAVAILABLE.
  HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object);

  // The module's keys, each class's keys, then the type library; the first failure ends
  // it. Unregistration removes them in the same order.
  HRESULT RegisterServer();
  HRESULT UnregisterServer();

 private:
  CMvtdQm80Module() = default;

  HINSTANCE instance_ = nullptr;
  volatile LONG locks_ = 0;
  volatile LONG perUser_ = 0;
};

// While it lives, HKEY_CLASSES_ROOT of this process stands for
// HKEY_CURRENT_USER\Software\Classes (when asked to), so that the registration of the
// classes, the type library and the proxy/stub all land under the user's classes.
class ComPerUserClassesScope {
 public:
  explicit ComPerUserClassesScope(bool perUser);
  ~ComPerUserClassesScope();
  ComPerUserClassesScope(const ComPerUserClassesScope&) = delete;
  ComPerUserClassesScope& operator=(const ComPerUserClassesScope&) = delete;
  HRESULT Result() const { return result_; }

 private:
  HKEY classes_ = nullptr;
  HRESULT result_ = S_OK;
};

}  // namespace qm8_hid_library
