// Reads the update server profile value "host[:port]" from arbitrary bytes, as the board
// does at every start. The host is empty or fit for a request line and a Host header
// as it stands, the port within 1..65535; a value of a plain host and a decimal port
// gives exactly those.
#include <cstddef>
#include <cstdint>
#include <string>

#include "os/FuzzSupport.h"
#include "platform/update/UpdateNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  std::string host = "stale";
  uint16_t port = 0;
  quillora::update::readUpdateServer(value, host, port);
  check(host.empty() || quillora::update::isRequestText(host));
  check(port >= 1);
  check(host.size() <= value.size());
  check(value.compare(0, host.size(), host) == 0);

  const size_t colon = value.rfind(':');
  if (colon != std::string::npos && colon > 0 && colon + 1 < value.size() && colon + 6 >= value.size()) {
    const std::string plainHost = value.substr(0, colon);
    const std::string digits = value.substr(colon + 1);
    bool decimal = digits[0] != '0';
    for (const char c : digits) decimal = decimal && c >= '0' && c <= '9';
    if (decimal && quillora::update::isRequestText(plainHost) && std::stol(digits) <= 65535) {
      check(host == plainHost);
      check(port == std::stol(digits));
    }
  }
  return 0;
}
