// The recorder's AAC encoder as a synchronous transform: PCM 48 kHz 16-bit stereo in, in
// any packet length, raw AAC-LC frames of 1024 samples out at 24,000 bytes a second, each
// timed from the first input's time and the count of samples before it. A drain ends
// the last partial frame with silence. vo-aacenc underneath.
#pragma once

#include <vector>

#include "platform/record/codec/AudioEncoder.h"
#include "platform_windows/mp4record/EncoderTransform.h"

namespace quillora::record {

class AacEncoderTransform final : public EncoderTransform {
 public:
  static AacEncoderTransform* create() { return new AacEncoderTransform(); }

 protected:
  HRESULT inputType(DWORD index, IMFMediaType** type) override;
  HRESULT outputType(DWORD index, IMFMediaType** type) override;
  HRESULT checkInput(IMFMediaType* type) override;
  HRESULT checkOutput(IMFMediaType* type) override;
  bool start() override;
  void stop() override;
  HRESULT encode(const uint8_t* data, DWORD size, LONGLONG time, bool hasTime, LONGLONG duration) override;
  void drainEncoder() override;

 private:
  AacEncoderTransform() = default;
  HRESULT encodeFrame();

  codec::AudioEncoder encoder_;
  std::vector<int16_t> frame_;  // the samples of the frame being filled
  std::vector<uint8_t> aac_;
  bool anchored_ = false;
  LONGLONG start_ = 0;
  uint64_t frames_ = 0;  // frames handed out since start_
};

}  // namespace quillora::record
