/*
 * Supplies the live COM device enumerator and the performance counter behind the interface; the
 * object has no state of its own, so its callers can share one instance.
 */
#include "record/audio/AudioEndpoints.h"

namespace quillora::record {

namespace {

class SystemAudioEndpoints final : public AudioEndpoints {
 public:
  HRESULT createEnumerator(IMMDeviceEnumerator** enumerator) override {
    // COM must already be initialized on the calling thread, or this returns CoCreateInstance's
    // failure.
    return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                            reinterpret_cast<void**>(enumerator));
  }
  uint64_t counter() override {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
  }
  uint64_t frequency() override {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<uint64_t>(f.QuadPart);
  }
};

}  // namespace

std::shared_ptr<AudioEndpoints> systemAudioEndpoints() {
  // Built on the first call; C++ makes that initialization thread-safe.
  static const auto endpoints = std::make_shared<SystemAudioEndpoints>();
  return endpoints;
}

}  // namespace quillora::record
