#include "main/mainwnd/BoardDiscovery.h"

#include "main/host/HostCalls.h"
#include "platform_windows/host/HostCodes.h"

namespace main {

void BoardDiscovery::onDiscovery(quillora::net::wDiscovery*, const void* payload,
                                 const quillora::os::SocketAddress* from) {
  // SocketAddress has the sockaddr_in layout the host reads.
  if (SharedInterface* host = getHost()) host->notify(host::kNotifyDiscovery, payload, from);
}

}  // namespace main
