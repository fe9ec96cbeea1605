/*
 * Hands a client a private list of connections and walks it with the cursor next_. The constructor
 * takes a reference on the sink of each entry and a module lock, and the destructor gives both
 * back, so the list stays usable when a sink disconnects during the walk. Next, Skip and Reset
 * move only the cursor.
 */
#include "devicelib/com/CEnumConnections.h"

#include <new>

#include "devicelib/com/CMvtdQm80Module.h"

namespace qm8_hid_library {

CEnumConnections::CEnumConnections(const std::vector<CONNECTDATA>& data) : data_(data) {
  for (CONNECTDATA& d : data_) d.pUnk->AddRef();
  CMvtdQm80Module::Get().Lock();
}

// Runs from the Release that brings the count to zero.
CEnumConnections::~CEnumConnections() {
  for (CONNECTDATA& d : data_) d.pUnk->Release();
  CMvtdQm80Module::Get().Unlock();
}

HRESULT CEnumConnections::Create(const std::vector<CONNECTDATA>& data, IEnumConnections** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) CEnumConnections(data);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CEnumConnections::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumConnections)) return E_NOINTERFACE;
  *object = static_cast<IEnumConnections*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE CEnumConnections::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG STDMETHODCALLTYPE CEnumConnections::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CEnumConnections::Next(ULONG count, CONNECTDATA* out, ULONG* fetched) {
  // The caller may leave out fetched only when it asks for at most one entry.
  if (!out || (count > 1 && !fetched)) return E_POINTER;
  ULONG given = 0;
  while (given < count && next_ < data_.size()) {
    out[given] = data_[next_++];
    // The caller owns this reference; the list keeps its own.
    out[given].pUnk->AddRef();
    ++given;
  }
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumConnections::Skip(ULONG count) {
  const size_t left = data_.size() - next_;
  // Stops at the end: with 5 entries and next_ at 3, Skip(4) leaves next_ at 5 and returns
  // S_FALSE.
  next_ += count < left ? count : left;
  return count <= left ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumConnections::Reset() {
  next_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumConnections::Clone(IEnumConnections** out) {
  if (!out) return E_POINTER;
  HRESULT result = Create(data_, out);
  // A clone goes on from the same position, not from the start.
  if (SUCCEEDED(result)) static_cast<CEnumConnections*>(*out)->next_ = next_;
  return result;
}

}  // namespace qm8_hid_library
