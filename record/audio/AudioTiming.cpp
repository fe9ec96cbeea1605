// Times the work the capture thread does per 20 ms packet on the hardware road (the
// packet as a sample, resampled from 44.1 kHz float and AAC-encoded, every output taken),
// for a run by hand under Wine. Prints figures only; the goal is at most 1 ms a packet.
// Usage: AudioTiming [seconds of sound]   (default 60; CTest runs it with 1)
#include <windows.h>
#include <mfapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "record/audio/AudioEncoder.h"

namespace {

using Clock = std::chrono::steady_clock;

class Counter final : public quillora::record::IAudioEncoderNotify {
 public:
  void onEncodedSample(IMFSample*, int) override { ++frames; }
  long frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET);
  WAVEFORMATEXTENSIBLE format = {};
  format.Format = {WAVE_FORMAT_EXTENSIBLE, 2, 44100, 44100 * 8, 8, 32, 22};
  format.Samples.wValidBitsPerSample = 32;
  format.dwChannelMask = 3;
  format.SubFormat = {3, 0, 0x10, {0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71}};
  Counter counter;
  quillora::record::CAudioEncoder encoder;
  if (FAILED(encoder.init(&format.Format, &counter))) {
    std::printf("the encoder did not start\n");
    return 1;
  }
  constexpr UINT32 kFrames = 882;  // 20 ms
  std::vector<float> tone(kFrames * 2);
  double worst = 0;
  double total = 0;
  const int packets = seconds * 50;
  for (int p = 0; p < packets; ++p) {
    for (UINT32 i = 0; i < kFrames; ++i) {
      tone[2 * i] = tone[2 * i + 1] = static_cast<float>(0.5 * std::sin((p * kFrames + i) * 0.1425));
    }
    const auto start = Clock::now();
    IMFMediaBuffer* buffer = nullptr;
    IMFSample* sample = nullptr;
    BYTE* into = nullptr;
    MFCreateMemoryBuffer(kFrames * 8, &buffer);
    buffer->SetCurrentLength(kFrames * 8);
    buffer->Lock(&into, nullptr, nullptr);
    std::memcpy(into, tone.data(), kFrames * 8);
    buffer->Unlock();
    MFCreateSample(&sample);
    sample->AddBuffer(buffer);
    sample->SetSampleTime(static_cast<LONGLONG>(p) * 200000);
    encoder.onAudioSample(sample, 1);
    sample->Release();
    buffer->Release();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    worst = std::max(worst, ms);
    total += ms;
  }
  encoder.stop();
  std::printf("audio packets: %d of 20 ms, %.3f ms each on average, %.3f ms at most; %.1f ms per second of sound; "
              "%ld AAC frames\n",
              packets, total / packets, worst, total / seconds, counter.frames);
  MFShutdown();
  CoUninitialize();
  return counter.frames > 0 ? 0 : 1;
}
