#pragma once
// The class factory of one class of the table. Factories are static objects of the
// module: only LockServer keeps the library loaded, as COM asks of a client.
#include "devicelib/com/ComClassTable.h"

namespace qm8_hid_library {

class CClassFactory : public IClassFactory {
 public:
  explicit CClassFactory(const ComClassEntry& entry) : entry_(entry) {}
  virtual ~CClassFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // E_NOTIMPL for a class that makes no objects in this build.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  const ComClassEntry& entry_;
};

}  // namespace qm8_hid_library
