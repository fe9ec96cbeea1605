/*
 * Fills buffers with random bytes from the system's preferred generator in one BCryptGenRandom
 * call.
 */
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "cast/handshake/ConnectionKey.h"

namespace quillora::cast {
namespace {

class SystemKeySource : public KeySource {
 public:
  bool fill(uint8_t* out, size_t count) override {
    // ULONG has 32 bits on Windows, so the cast below would cut a larger count.
    if (count > ULONG_MAX) return false;
    return BCryptGenRandom(nullptr, out, static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) >= 0;
  }
};

}  // namespace

KeySource& KeySource::system() {
  static SystemKeySource source;
  return source;
}

}  // namespace quillora::cast
