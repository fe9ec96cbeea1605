// The 6 bytes a cast server announces on the LAN: whether its MDP server runs and the
// port it receives on (little-endian), then two zero bytes. Clients connect to that
// port; the announcement itself comes from the discovery socket's port.
#pragma once

#include <array>
#include <cstdint>

namespace castsvr {

std::array<uint8_t, 6> serverAnnouncement(bool running, uint16_t mdpPort);

}  // namespace castsvr
