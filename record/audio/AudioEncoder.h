// The hardware road's sound: resamples the captured packets to 48 kHz 16-bit stereo in
// frames of 1024 samples (the own framer, which also keeps the count on the packets'
// times) and encodes each frame with the first AAC encoder of the catalogue, handing
// every encoded sample on with its frame's time and duration (1024 samples). Every
// output of the encoder is taken after each input, and stop hands on what the drain
// gives. Thread-safe between the capture thread's samples and the owner's stop.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mferror.h>
#include <mftransform.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/record/media/AudioFramer.h"
#include "platform_windows/mp4record/EncoderCatalog.h"
#include "record/audio/AudioCaptureNotify.h"
#include "record/audio/AudioEncoderNotify.h"

namespace quillora::record {

class CAudioEncoder final : public IAudioCaptureNotify {
 public:
  // catalog: where the AAC encoder comes from (null: the recorder's own).
  explicit CAudioEncoder(std::shared_ptr<EncoderCatalog> catalog = nullptr);
  ~CAudioEncoder();
  CAudioEncoder(const CAudioEncoder&) = delete;
  CAudioEncoder& operator=(const CAudioEncoder&) = delete;

  // S_OK, or the failure: RECORD_E_AUDIO_NOT_FOUND for no format or one the resampler
  // cannot read, MF_E_TOPO_CODEC_NOT_FOUND without an AAC encoder, else the encoder's.
  HRESULT init(const WAVEFORMATEX* captureFormat, IAudioEncoderNotify* receiver);
  void stop();

  // The encoder's input (PCM 48 kHz 16-bit stereo) and output (AAC) types once init
  // succeeded, else null; the writer's audio stream takes the output type.
  IMFMediaType* inputType() const { return inputType_; }
  IMFMediaType* outputType() const { return outputType_; }

  void onAudioSample(IMFSample* sample, int streamIndex) override;

 private:
  struct Frame {
    int64_t time;
    int64_t duration;
  };

  HRESULT findAacEncoder();
  HRESULT setAacTypes();
  void encodeFrame(const int16_t* samples, int64_t time, int64_t duration);
  void takeOutputs();
  void release();

  IMFTransform* encoder_ = nullptr;  // owned reference
  std::unique_ptr<media::AudioFramer> resampler_;
  media::AudioFormat format_;
  IAudioEncoderNotify* receiver_ = nullptr;  // not owned
  bool started_ = false;
  DWORD inputStreamId_ = 0;
  DWORD outputStreamId_ = 0;
  IMFMediaType* inputType_ = nullptr;   // owned reference
  IMFMediaType* outputType_ = nullptr;  // owned reference
  UINT32 sampleRate_ = 48000;
  UINT32 channels_ = 2;
  UINT32 bitsPerSample_ = 16;
  UINT32 avgBytesPerSecond_ = 24000;

  std::shared_ptr<EncoderCatalog> catalog_;
  SRWLOCK lock_ = SRWLOCK_INIT;
  int streamIndex_ = -1;
  std::deque<Frame> frames_;  // the frames in the encoder, oldest first
};

}  // namespace quillora::record
