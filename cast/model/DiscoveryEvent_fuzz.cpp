// Arbitrary WM_COPYDATA blocks as the cast dialog reads them: never past the block, the
// name bounded, and the list that takes them stays bounded and ordered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cast/model/DiscoveredServers.h"
#include "cast/model/DiscoveryEvent.h"

namespace {

class NoAdapters : public quillora::net::NetworkAdapterSource {
 public:
  bool read(std::vector<quillora::os::NetworkAdapter>& out) override {
    out.clear();
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static quillora::cast::DiscoveredServers list;
  static uint32_t tick = 0;
  NoAdapters adapters;
  // The block is copied so that a read past its end is seen by the sanitizer.
  std::vector<uint8_t> block(data, data + size);
  quillora::cast::DiscoveryEvent e;
  if (!quillora::cast::readDiscoveryEvent(block.data(), block.size(), &e)) return 0;
  if (e.name.size() > quillora::cast::DiscoveryEvent::kMaxNameUnits) abort();
  tick += 1000;
  list.apply(e, tick, adapters);
  if (size % 3 == 0) list.click(static_cast<int>(size % 7));
  if (list.entries().size() > quillora::cast::DiscoveredServers::kMaxEntries) abort();
  const int selection = list.selection();
  if (selection >= static_cast<int>(list.entries().size())) abort();
  return 0;
}
