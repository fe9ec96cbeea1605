// An activation object for a transform made in this process: ActivateObject makes it once
// and hands out that one until ShutdownObject or DetachObject lets it go. Its attributes
// are a plain attribute store.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mftransform.h>

#include <functional>
#include <mutex>

namespace quillora::record {

// IMFActivate extends IMFAttributes, so the whole attribute interface has to be implemented; each
// of those methods goes to the one store in a_.
class TransformActivate final : public IMFActivate {
 public:
  using Maker = std::function<HRESULT(IMFTransform** transform)>;
  // A new object with one reference; null when the attribute store cannot be made.
  static TransformActivate* create(Maker maker);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  // The last release deletes the object, and with it go the attribute store and the reference on a
  // transform still kept.
  STDMETHODIMP_(ULONG) Release() override;

  // The caller gets a reference of its own besides the one kept here. If the transform lacks riid,
  // the call fails but the transform stays for the next request.
  STDMETHODIMP ActivateObject(REFIID riid, void** object) override;
  // Shuts the transform down where it supports that, then forgets it. Holders of other references
  // are left with a transform that has been shut down. Without a transform it does nothing and
  // returns S_OK.
  STDMETHODIMP ShutdownObject() override;
  // Forgets the transform without shutting it down, so a caller that still holds a reference can
  // go on using it.
  STDMETHODIMP DetachObject() override;

  // IMFAttributes, passed to the store.
  STDMETHODIMP GetItem(REFGUID key, PROPVARIANT* value) override { return a_->GetItem(key, value); }
  STDMETHODIMP GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override { return a_->GetItemType(key, type); }
  STDMETHODIMP CompareItem(REFGUID key, REFPROPVARIANT value, BOOL* result) override {
    return a_->CompareItem(key, value, result);
  }
  // Compares the contents of the store with theirs; the transform and its maker play no part.
  STDMETHODIMP Compare(IMFAttributes* theirs, MF_ATTRIBUTES_MATCH_TYPE type, BOOL* result) override {
    return a_->Compare(theirs, type, result);
  }
  STDMETHODIMP GetUINT32(REFGUID key, UINT32* value) override { return a_->GetUINT32(key, value); }
  STDMETHODIMP GetUINT64(REFGUID key, UINT64* value) override { return a_->GetUINT64(key, value); }
  STDMETHODIMP GetDouble(REFGUID key, double* value) override { return a_->GetDouble(key, value); }
  STDMETHODIMP GetGUID(REFGUID key, GUID* value) override { return a_->GetGUID(key, value); }
  STDMETHODIMP GetStringLength(REFGUID key, UINT32* length) override { return a_->GetStringLength(key, length); }
  STDMETHODIMP GetString(REFGUID key, LPWSTR value, UINT32 size, UINT32* length) override {
    return a_->GetString(key, value, size, length);
  }
  STDMETHODIMP GetAllocatedString(REFGUID key, LPWSTR* value, UINT32* length) override {
    return a_->GetAllocatedString(key, value, length);
  }
  STDMETHODIMP GetBlobSize(REFGUID key, UINT32* size) override { return a_->GetBlobSize(key, size); }
  STDMETHODIMP GetBlob(REFGUID key, UINT8* buffer, UINT32 size, UINT32* length) override {
    return a_->GetBlob(key, buffer, size, length);
  }
  STDMETHODIMP GetAllocatedBlob(REFGUID key, UINT8** buffer, UINT32* size) override {
    return a_->GetAllocatedBlob(key, buffer, size);
  }
  STDMETHODIMP GetUnknown(REFGUID key, REFIID riid, LPVOID* object) override { return a_->GetUnknown(key, riid, object); }
  STDMETHODIMP SetItem(REFGUID key, REFPROPVARIANT value) override { return a_->SetItem(key, value); }
  STDMETHODIMP DeleteItem(REFGUID key) override { return a_->DeleteItem(key); }
  STDMETHODIMP DeleteAllItems() override { return a_->DeleteAllItems(); }
  STDMETHODIMP SetUINT32(REFGUID key, UINT32 value) override { return a_->SetUINT32(key, value); }
  STDMETHODIMP SetUINT64(REFGUID key, UINT64 value) override { return a_->SetUINT64(key, value); }
  STDMETHODIMP SetDouble(REFGUID key, double value) override { return a_->SetDouble(key, value); }
  STDMETHODIMP SetGUID(REFGUID key, REFGUID value) override { return a_->SetGUID(key, value); }
  STDMETHODIMP SetString(REFGUID key, LPCWSTR value) override { return a_->SetString(key, value); }
  STDMETHODIMP SetBlob(REFGUID key, const UINT8* buffer, UINT32 size) override { return a_->SetBlob(key, buffer, size); }
  // The store keeps a reference on value, so an object that itself holds this activation object
  // would form a cycle and keep both alive.
  STDMETHODIMP SetUnknown(REFGUID key, IUnknown* value) override { return a_->SetUnknown(key, value); }
  // Locks the attribute store only. It is separate from lock_, so it does not hold up
  // ActivateObject.
  STDMETHODIMP LockStore() override { return a_->LockStore(); }
  STDMETHODIMP UnlockStore() override { return a_->UnlockStore(); }
  STDMETHODIMP GetCount(UINT32* count) override { return a_->GetCount(count); }
  STDMETHODIMP GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
    return a_->GetItemByIndex(index, key, value);
  }
  // Copies attributes only; the target does not gain the ability to activate anything.
  STDMETHODIMP CopyAllItems(IMFAttributes* to) override { return a_->CopyAllItems(to); }

 private:
  // Takes over the caller's reference on attributes without adding one; the destructor releases
  // it.
  TransformActivate(Maker maker, IMFAttributes* attributes) : maker_(std::move(maker)), a_(attributes) {}
  // Private, so the object cannot live on the stack or be deleted from outside; Release is the way
  // to end it.
  ~TransformActivate();

  LONG references_ = 1;
  // Kept after its first use, because an activation after ShutdownObject or DetachObject calls it
  // again. Whatever it captures lives as long as this object.
  Maker maker_;
  IMFAttributes* a_;                  // owned reference
  // Guards transform_ only. The attribute methods do not take it.
  std::mutex lock_;
  IMFTransform* transform_ = nullptr;  // owned reference, once made
};

}  // namespace quillora::record
