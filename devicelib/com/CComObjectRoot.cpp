/*
 * Implements the object's lifetime: construction locks the module, destruction unlocks it, and the
 * inner unknown's count decides when the object is deleted.
 */
#include "devicelib/com/CComObjectRoot.h"

#include "devicelib/com/CMvtdQm80Module.h"

namespace qm8_hid_library {

CComObjectRoot::CComObjectRoot(IUnknown* outer) : inner_(this), outer_(outer) { CMvtdQm80Module::Get().Lock(); }

CComObjectRoot::~CComObjectRoot() { CMvtdQm80Module::Get().Unlock(); }

HRESULT STDMETHODCALLTYPE CComObjectRoot::InnerUnknown::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IUnknown* found = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown*>(this) : owner_->FindInterface(riid);
  if (!found) return E_NOINTERFACE;
  // This goes through the found interface, so when that interface delegates to an outer unknown
  // the reference is counted there and not in references_.
  found->AddRef();
  *object = found;
  return S_OK;
}

ULONG STDMETHODCALLTYPE CComObjectRoot::InnerUnknown::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&owner_->references_));
}

ULONG STDMETHODCALLTYPE CComObjectRoot::InnerUnknown::Release() {
  LONG left = InterlockedDecrement(&owner_->references_);
  // Deleting the owner also destroys this inner unknown, so the return value comes from the local
  // and no member is read afterwards.
  if (left == 0) delete owner_;
  return static_cast<ULONG>(left);
}

}  // namespace qm8_hid_library
