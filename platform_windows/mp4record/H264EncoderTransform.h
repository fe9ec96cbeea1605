// The recorder's H.264 encoder as a synchronous transform: I420, NV12 or RGB32 pictures in
// (RGB32 bottom row first unless the type's stride says otherwise), H.264 out as Annex B
// with the parameter sets before each key frame, one sample per picture at its time.
// ICodecAPI's quality (0..100, 50 unless set) picks the QP; openh264 underneath, on the
// threads the picture's size and the machine's processors allow.
#pragma once

#include <vector>

#include "platform/record/codec/VideoEncoder.h"
#include "platform_windows/mp4record/EncoderTransform.h"

namespace quillora::record {

class H264EncoderTransform final : public EncoderTransform {
 public:
  // A new transform with one reference.
  static H264EncoderTransform* create() { return new H264EncoderTransform(); }

 protected:
  HRESULT inputType(DWORD index, IMFMediaType** type) override;
  HRESULT outputType(DWORD index, IMFMediaType** type) override;
  HRESULT checkInput(IMFMediaType* type) override;
  HRESULT checkOutput(IMFMediaType* type) override;
  bool start() override;
  void stop() override;
  HRESULT encode(const uint8_t* data, DWORD size, LONGLONG time, bool hasTime, LONGLONG duration) override;
  bool knowsApi(const GUID& api) const override;

 private:
  H264EncoderTransform() = default;

  codec::VideoEncoder encoder_;
  GUID subtype_ = {};
  UINT32 width_ = 0;
  UINT32 height_ = 0;
  bool bottomUp_ = true;
  std::vector<uint8_t> i420_;
  std::vector<uint8_t> annexB_;
};

}  // namespace quillora::record
