// Where the audio capture finds its device and its clock: the system's endpoint
// enumerator and performance counter in the program; in tests a scripted device whose
// packets carry positions on a scripted counter (the test machine has no loopback, and
// its only device runs faster than real time). The clock belongs here because WASAPI's
// packet positions are on the same counter.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <cstdint>
#include <memory>

namespace quillora::record {

class AudioEndpoints {
 public:
  virtual ~AudioEndpoints() = default;
  // A new enumerator reference for the caller.
  virtual HRESULT createEnumerator(IMMDeviceEnumerator** enumerator) = 0;
  // QueryPerformanceCounter and QueryPerformanceFrequency.
  virtual uint64_t counter() = 0;
  virtual uint64_t frequency() = 0;
};

std::shared_ptr<AudioEndpoints> systemAudioEndpoints();

}  // namespace quillora::record
