/*
 * Puts the os function that lists adapters behind the virtual read(), through one stateless object
 * shared by the whole process.
 */
#include "platform/net/NetworkAdapterSource.h"

namespace quillora::net {
namespace {

class SystemAdapters : public NetworkAdapterSource {
 public:
  bool read(std::vector<os::NetworkAdapter>& out) override { return os::readNetworkAdapters(out); }
};

}  // namespace

NetworkAdapterSource& NetworkAdapterSource::system() {
  static SystemAdapters adapters;
  return adapters;
}

}  // namespace quillora::net
