// A scripted sound device for tests: 16-bit PCM packets of 10 ms at real time, or a
// start that fails as a device without loopback does.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "platform_windows/avirecord/SoundCapture.h"

namespace quillora::record::fake {

// Time decides when a packet is due: nextPacketSize compares the whole 10 ms steps since start
// with the packets released so far. 35 ms after a start, with two released, 3 > 2 announces
// another packet; after the third release it reports 0. Only releaseBuffer advances the count, so
// a second getBuffer without a release builds the same packet again.
class FakeSoundCapture : public SoundCapture {
 public:
  explicit FakeSoundCapture(WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0},
                            HRESULT startResult = S_OK)
      : format_(format), startResult_(startResult) {}

  HRESULT streamFormat(bool, WAVEFORMATEX* out) override {
    *out = format_;
    return S_OK;
  }
  HRESULT start(bool, WAVEFORMATEX* format) override {
    if (FAILED(startResult_)) return startResult_;
    *format = format_;
    startTick_ = GetTickCount();
    packets_ = 0;
    started_ = true;
    return S_OK;
  }
  HRESULT nextPacketSize(UINT32* frames) override {
    *frames = (GetTickCount() - startTick_) / 10 > packets_ ? packetFrames() : 0;
    return S_OK;
  }
  HRESULT getBuffer(BYTE** data, UINT32* frames, DWORD* flags) override {
    *frames = packetFrames();
    packet_.assign(static_cast<size_t>(*frames) * format_.nBlockAlign, 0);
    // Only the high byte of each little-endian sample is set. A 1920-byte packet (480 stereo
    // frames) climbs from 0 to 29 in steps of 64 bytes.
    for (size_t i = 0; i + 1 < packet_.size(); i += 2) packet_[i + 1] = static_cast<BYTE>(i / 64);  // a ramp
    *data = packet_.data();
    *flags = 0;
    return S_OK;
  }
  HRESULT releaseBuffer(UINT32) override {
    ++packets_;
    return S_OK;
  }
  void stop() override { started_ = false; }

 private:
  UINT32 packetFrames() const { return format_.nSamplesPerSec / 100; }

  WAVEFORMATEX format_;
  HRESULT startResult_;
  DWORD startTick_ = 0;
  DWORD packets_ = 0;
  std::vector<BYTE> packet_;
  std::atomic<bool> started_{false};
};

}  // namespace quillora::record::fake
