// Arbitrary replies after the accept as the cast client reads them: never past the
// bytes, and a token only in its one form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cast/handshake/SessionToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const auto token = quillora::cast::readSessionReply(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  if (token && !quillora::cast::isSessionToken(*token)) abort();
  return 0;
}
