// The system's name service for a typed cast server name: the first IPv4 address.
// Blocks for as long as the service takes, so it runs on a worker thread only.
#pragma once

#include <cstdint>
#include <string>

namespace cast {

// host in UTF-8; *address in host order. False when the name has no IPv4 address.
bool resolveHostName(const std::string& host, uint32_t* address);

}  // namespace cast
