// Where LAN discovery learns the computer's adapters from: the system in use, a fixed
// list of loopback adapters in tests, so that no test ever sends to a real network.
#pragma once

#include <vector>

#include "os/NetworkAdapters.h"

namespace quillora::net {

class NetworkAdapterSource {
 public:
  virtual ~NetworkAdapterSource() = default;
  // Replaces out with the adapters; false when the list cannot be read.
  virtual bool read(std::vector<os::NetworkAdapter>& out) = 0;

  // os::readNetworkAdapters.
  static NetworkAdapterSource& system();
};

}  // namespace quillora::net
