/*
 * Walks a private copy of a list of COM entries, so later changes to the source list do not
 * disturb a client in mid-enumeration. Create builds the object, Next, Skip and Reset move one
 * shared cursor, and the last Release destroys it. Reference counting is interlocked, but the
 * cursor is not.
 */
#pragma once
// A snapshot enumerator (IEnumConnections, IEnumConnectionPoints): each entry holds a
// reference while the enumerator lives, and every entry handed out carries its own.
#include <new>
#include <vector>

#include "ComBase.h"
#include "devicelib/com/CMvtdQm80Module.h"

namespace qm8_hid_library {

// The overloads let the template treat a structure and a bare pointer alike. The pointers must not
// be null.
inline void HoldEntry(CONNECTDATA& entry) { entry.pUnk->AddRef(); }
inline void DropEntry(CONNECTDATA& entry) { entry.pUnk->Release(); }
inline void HoldEntry(IConnectionPoint* entry) { entry->AddRef(); }
inline void DropEntry(IConnectionPoint* entry) { entry->Release(); }

template <class EnumItf, class Entry>
class ComEnum : public EnumItf {
 public:
  static HRESULT Create(const IID& iid, const std::vector<Entry>& entries, EnumItf** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) ComEnum(iid, entries);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid_)) return E_NOINTERFACE;
    *object = static_cast<EnumItf*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  // A short read still delivers what is left: with three entries and the cursor at 2, asking for 5
  // gives one entry and S_FALSE. The count may be left out only when at most one entry is asked
  // for.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, Entry* out, ULONG* fetched) override {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    while (given < count && next_ < entries_.size()) {
      out[given] = entries_[next_++];
      HoldEntry(out[given]);
      ++given;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const size_t left = entries_.size() - next_;
    // Clamping to what is left keeps the cursor from passing the end.
    next_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(EnumItf** out) override {
    HRESULT result = Create(iid_, entries_, out);
    // The clone takes its own references and continues from the same position.
    if (SUCCEEDED(result)) static_cast<ComEnum*>(*out)->next_ = next_;
    return result;
  }

 private:
  ComEnum(const IID& iid, const std::vector<Entry>& entries) : iid_(iid), entries_(entries) {
    for (Entry& e : entries_) HoldEntry(e);
    CMvtdQm80Module::Get().Lock();
  }
  virtual ~ComEnum() {
    for (Entry& e : entries_) DropEntry(e);
    CMvtdQm80Module::Get().Unlock();
  }

  const IID iid_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
  // Starts at 1 for the caller of Create, which therefore needs no AddRef.
  LONG references_ = 1;
};

}  // namespace qm8_hid_library
