#include "castsvr/ServerAnnouncement.h"

namespace castsvr {

std::array<uint8_t, 6> serverAnnouncement(bool running, uint16_t mdpPort) {
  // A server that does not run has no port to give.
  const uint16_t port = running ? mdpPort : 0;
  return {static_cast<uint8_t>(running ? 1 : 0), 0, static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>(port >> 8),
          0, 0};
}

}  // namespace castsvr
