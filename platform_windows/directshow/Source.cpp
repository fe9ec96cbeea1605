#include "platform_windows/directshow/Source.h"

#include "platform_windows/directshow/SourceStream.h"

namespace quillora::directshow {

CSource::CSource(const wchar_t* name, REFCLSID clsid) : CBaseFilter(name, &stateLock_, clsid) {}

// A filter released without a stop still has streaming threads: they end while the
// derived pins are whole, before the pins go.
CSource::~CSource() {
  for (auto& pin : pins_) pin->EndThread();
  pins_.clear();
}

int CSource::GetPinCount() {
  CAutoLock lock(&stateLock_);
  return static_cast<int>(pins_.size());
}

CBasePin* CSource::GetPin(int index) {
  CAutoLock lock(&stateLock_);
  if (index < 0 || index >= static_cast<int>(pins_.size())) return nullptr;
  return pins_[static_cast<size_t>(index)].get();
}

void CSource::AddPin(std::unique_ptr<CSourceStream> pin) {
  CAutoLock lock(&stateLock_);
  pins_.push_back(std::move(pin));
  IncrementPinVersion();
}

}  // namespace quillora::directshow
