/*
 * Serves class-object requests for one table entry: creation goes to the entry's create function,
 * and server locks go to the module.
 */
#include "devicelib/com/CClassFactory.h"

#include "devicelib/com/CMvtdQm80Module.h"

namespace qm8_hid_library {

HRESULT STDMETHODCALLTYPE CClassFactory::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
  *object = static_cast<IClassFactory*>(this);
  // No AddRef is needed, as AddRef and Release return fixed numbers and do not free the factory.
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!entry_.create) return E_NOTIMPL;
  return entry_.create(outer, riid, object);
}

HRESULT STDMETHODCALLTYPE CClassFactory::LockServer(BOOL lock) {
  if (lock) {
    CMvtdQm80Module::Get().Lock();
  } else {
    CMvtdQm80Module::Get().Unlock();
  }
  return S_OK;
}

}  // namespace qm8_hid_library
