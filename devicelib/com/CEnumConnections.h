#pragma once
// A snapshot of a connection point's sinks for IEnumConnections; each entry holds a
// reference to its sink while the enumerator lives.
#include <vector>

#include "ComBase.h"

namespace qm8_hid_library {

class CEnumConnections : public IEnumConnections {
 public:
  static HRESULT Create(const std::vector<CONNECTDATA>& data, IEnumConnections** out);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, CONNECTDATA* out, ULONG* fetched) override;
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
  HRESULT STDMETHODCALLTYPE Reset() override;
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** out) override;

 private:
  explicit CEnumConnections(const std::vector<CONNECTDATA>& data);
  virtual ~CEnumConnections();

  std::vector<CONNECTDATA> data_;
  size_t next_ = 0;
  LONG references_ = 1;
};

}  // namespace qm8_hid_library
