// Makes the cast windows' record of an announcement body of arbitrary bytes (the input,
// at most the listener's body capacity, in a block of exactly its own size), from a
// sender whose address the first byte picks among a few, then of a bye from that sender.
// The record is empty, or holds the header, the name's units within the body and a
// terminator; the bye carries the port the announcement gave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "launchers/host/DiscoveryEvent.h"
#include "os/FuzzSupport.h"
#include "platform/net/wDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace host;
  if (size == 0) return 0;
  const size_t length = size - 1 < static_cast<size_t>(quillora::net::wDiscovery::kBodyCapacity)
                            ? size - 1
                            : static_cast<size_t>(quillora::net::wDiscovery::kBodyCapacity);
  std::unique_ptr<uint8_t[]> body(new uint8_t[length ? length : 1]);
  if (length) std::memcpy(body.get(), data + 1, length);
  const auto from = quillora::os::SocketAddress::ipv4(0x7F000000u | (data[0] & 3u), 2123);
  DiscoveryEvents events;
  const std::vector<uint8_t> announced = events.record(body.get(), &from, static_cast<int32_t>(length));
  if (announced.empty()) return 0;
  check(announced.size() >= 34 && announced.size() % 2 == 0 && announced.size() - 32 <= length);
  check(announced[announced.size() - 1] == 0 && announced[announced.size() - 2] == 0);
  check(std::memcmp(announced.data(), from.address, 4) == 0 && announced[16] == 2);
  const std::vector<uint8_t> bye = events.record(nullptr, &from, 0);
  check(bye.size() == 34 && std::memcmp(bye.data(), announced.data(), 16) == 0);
  return 0;
}
