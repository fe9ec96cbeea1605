#pragma once
// The root of every object of the library: a reference count, the module lock it holds
// while it lives, and aggregation (an inner unknown that owns the object, an outer one
// that every interface delegates to).
#include <new>

#include "ComBase.h"

namespace qm8_hid_library {

class CComObjectRoot {
 public:
  CComObjectRoot(const CComObjectRoot&) = delete;
  CComObjectRoot& operator=(const CComObjectRoot&) = delete;

  // Makes an object of T (constructed with the outer unknown) and asks it for riid. An
  // aggregated object can be asked for IUnknown only.
  template <class T>
  static HRESULT Create(IUnknown* outer, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    T* created = new (std::nothrow) T(outer);
    if (!created) return E_OUTOFMEMORY;
    IUnknown* inner = created->Inner();
    inner->AddRef();
    HRESULT result = inner->QueryInterface(riid, object);
    inner->Release();
    return result;
  }

 protected:
  explicit CComObjectRoot(IUnknown* outer);
  virtual ~CComObjectRoot();

  // The object's own interface for riid (not AddRef'd), or null.
  virtual IUnknown* FindInterface(REFIID riid) = 0;

  IUnknown* Controlling() { return outer_ ? outer_ : &inner_; }
  IUnknown* Inner() { return &inner_; }

 private:
  class InnerUnknown : public IUnknown {
   public:
    explicit InnerUnknown(CComObjectRoot* owner) : owner_(owner) {}
    virtual ~InnerUnknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    CComObjectRoot* owner_;  // not owned: it owns this
  };

  InnerUnknown inner_;
  IUnknown* outer_;  // not owned (the outer object owns this one)
  LONG references_ = 0;
};

}  // namespace qm8_hid_library
