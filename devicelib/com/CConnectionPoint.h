#pragma once
// One connection point of the control: the sinks of one outgoing interface in the order
// they connected. Its references are the control's; firing takes a copy of the sink list
// with a reference on each, so a sink may disconnect (or release the control) while it is
// called.
#include <vector>

#include "ComBase.h"

namespace qm8_hid_library {

class CConnectionPoint : public IConnectionPoint {
 public:
  // container: the control's controlling unknown and its container interface (not owned).
  CConnectionPoint(const IID& iid, IUnknown* owner, IConnectionPointContainer* container)
      : iid_(iid), owner_(owner), container_(container) {}
  virtual ~CConnectionPoint();
  CConnectionPoint(const CConnectionPoint&) = delete;
  CConnectionPoint& operator=(const CConnectionPoint&) = delete;

  const IID& Iid() const { return iid_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  // The connected sinks' dispatch interfaces, each with a reference for the caller.
  std::vector<IDispatch*> Dispatchers() const;
  // Calls Invoke on every sink; a sink's failure does not stop the others.
  void Invoke(DISPID id, DISPPARAMS& params) const;
  void DisconnectAll();

 private:
  struct Sink {
    DWORD cookie;
    IUnknown* sink;  // owned reference, of the point's interface
  };

  const IID iid_;
  IUnknown* owner_;                       // not owned
  IConnectionPointContainer* container_;  // not owned
  std::vector<Sink> sinks_;
  DWORD nextCookie_ = 1;
};

}  // namespace qm8_hid_library
