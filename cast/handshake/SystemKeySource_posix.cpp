/*
 * Fills buffers with the kernel's random bytes through getrandom, in as many calls as it takes.
 */
#include <sys/random.h>

#include <cerrno>

#include "cast/handshake/ConnectionKey.h"

namespace quillora::cast {
namespace {

class SystemKeySource : public KeySource {
 public:
  bool fill(uint8_t* out, size_t count) override {
    size_t done = 0;
    while (done < count) {
      const ssize_t got = getrandom(out + done, count - done, 0);
      if (got < 0) {
        // A signal interrupted the call: done is unchanged, so the same request is repeated.
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<size_t>(got);
    }
    return true;
  }
};

}  // namespace

KeySource& KeySource::system() {
  static SystemKeySource source;
  return source;
}

}  // namespace quillora::cast
