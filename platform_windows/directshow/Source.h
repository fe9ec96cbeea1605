// The push source filter base: a filter whose output pins are CSourceStreams, each with
// its own streaming thread.
#pragma once

#include <memory>
#include <vector>

#include "platform_windows/directshow/BaseFilter.h"

namespace quillora::directshow {

class CSourceStream;

class CSource : public CBaseFilter {
 public:
  CSource(const wchar_t* name, REFCLSID clsid);
  ~CSource() override;

  int GetPinCount() override;
  CBasePin* GetPin(int index) override;

  // Takes the pin (made with this filter and its lock).
  void AddPin(std::unique_ptr<CSourceStream> pin);
  CCritSec* stateLock() { return &stateLock_; }

 protected:
  CCritSec stateLock_;

 private:
  std::vector<std::unique_ptr<CSourceStream>> pins_;
};

}  // namespace quillora::directshow
