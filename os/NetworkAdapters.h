// The IPv4 network adapters of this computer, as far as discovery needs them: the
// first address of each adapter with its mask, and whether it has an address and a
// gateway (GetAdaptersInfo on Windows; natively the broadcast-capable interfaces).
#pragma once

#include <cstdint>
#include <vector>

namespace quillora::os {

struct NetworkAdapter {
  uint32_t address = 0;  // host order
  uint32_t mask = 0;     // host order
  bool hasAddress = false;
  bool hasGateway = false;
};

// Replaces out with the adapters in the system's order; false when the list cannot be
// read (out is then empty). A computer without adapters gives true and an empty list.
bool readNetworkAdapters(std::vector<NetworkAdapter>& out);

}  // namespace quillora::os
