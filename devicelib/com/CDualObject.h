/*
 * Gives a COM class its IUnknown and IDispatch parts. The interface's IUnknown methods go to the
 * controlling unknown, which without aggregation is the inner unknown; that one comes back to
 * FindInterface for interfaces other than IUnknown. The IDispatch methods that need type
 * information share typeInfo_, which EnsureTypeInfo loads on first need.
 */
#pragma once
// An object behind one dual interface Itf: IUnknown delegates to the controlling unknown,
// and IDispatch is served from the type information of the library's type library
// (the registered one, or the one in the library's own file when it is not registered).
#include "devicelib/com/CComObjectRoot.h"
#include "devicelib/com/ComTypeInfo.h"

namespace qm8_hid_library {

template <class Itf>
class CDualObject : public Itf, public CComObjectRoot {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return Controlling()->QueryInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Controlling()->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Controlling()->Release(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    // Index 0 is the valid one, matching the count of 1 reported by GetTypeInfoCount.
    if (index != 0) return DISP_E_BADINDEX;
    HRESULT result = EnsureTypeInfo();
    if (FAILED(result)) return result;
    // The caller gets a reference of its own; the cached one stays with the object until its
    // destructor.
    typeInfo_->AddRef();
    *info = typeInfo_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    HRESULT result = EnsureTypeInfo();
    if (FAILED(result)) return result;
    return DispGetIDsOfNames(typeInfo_, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    HRESULT loaded = EnsureTypeInfo();
    if (FAILED(loaded)) return loaded;
    // DispInvoke calls the method through the vtable that typeInfo_ describes, so it must be given
    // the Itf pointer and not one to the other base.
    return DispInvoke(static_cast<Itf*>(this), typeInfo_, id, flags, params, result, exception, argumentError);
  }

 protected:
  explicit CDualObject(IUnknown* outer) : CComObjectRoot(outer) {}
  ~CDualObject() override {
    if (typeInfo_) typeInfo_->Release();
  }

  IUnknown* FindInterface(REFIID riid) override {
    // One pointer serves both, since a dual interface derives from IDispatch. IUnknown is not
    // matched here because the inner unknown answers it itself.
    if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, __uuidof(Itf))) return static_cast<Itf*>(this);
    return nullptr;
  }

 private:
  HRESULT EnsureTypeInfo() {
    // After a successful load the cached pointer is reused, so later calls do not load the type
    // information again.
    if (typeInfo_) return S_OK;
    return LoadLibraryTypeInfo(__uuidof(Itf), &typeInfo_);
  }

  ITypeInfo* typeInfo_ = nullptr;  // owned
};

}  // namespace qm8_hid_library
