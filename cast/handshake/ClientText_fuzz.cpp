// Feeds arbitrary client texts (hello and key packets) to the server's reader and to
// the advice name, which both take them straight off the network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cast/handshake/AdviceName.h"
#include "cast/handshake/HandshakeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t length = static_cast<int32_t>(size > 5000 ? 5000 : size);
  quillora::cast::ClientText text;
  const char* bytes = reinterpret_cast<const char*>(data);
  if (quillora::cast::readClientText(bytes, length, text) && text.name) {
    if (!quillora::cast::isUtf8(*text.name)) std::abort();
  }
  const std::string shown = quillora::cast::adviceName(std::string_view(bytes, static_cast<size_t>(length)));
  if (!quillora::cast::isUtf8(shown) || shown.find('<') != std::string::npos) std::abort();
  return 0;
}
