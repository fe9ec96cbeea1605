// Arbitrary server replies as the cast client reads them: never past the bytes, and the
// countdown always within its bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cast/handshake/ClientHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  quillora::cast::ServerReply reply;
  if (quillora::cast::readServerReply(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), reply)) {
    if (reply.countdownSeconds < quillora::cast::kCountdownMin ||
        reply.countdownSeconds > quillora::cast::kCountdownMax) {
      abort();
    }
  }
  return 0;
}
