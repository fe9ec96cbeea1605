#include "os/NetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace quillora::os {

bool readNetworkAdapters(std::vector<NetworkAdapter>& out) {
  out.clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  for (const ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
    NetworkAdapter adapter;
    adapter.address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    adapter.mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
    // No gateway per interface here: an interface that is up and can broadcast stands in
    // for an adapter with an address and a gateway.
    const bool usable = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_BROADCAST) && !(i->ifa_flags & IFF_LOOPBACK);
    adapter.hasAddress = usable;
    adapter.hasGateway = usable;
    out.push_back(adapter);
  }
  freeifaddrs(list);
  return true;
}

}  // namespace quillora::os
