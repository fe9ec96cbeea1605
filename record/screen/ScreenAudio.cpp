#include "record/screen/ScreenAudio.h"

#include "record/audio/AudioCapture.h"
#include "record/audio/AudioCaptureNotify.h"
#include "record/screen/ScreenRecordCodes.h"

namespace quillora::record {

namespace {

// The WASAPI capture as the writer's starts use it; its samples go straight on to the
// writer on the capture's thread.
class WasapiScreenAudio final : public ScreenAudio, private IAudioCaptureNotify {
 public:
  HRESULT init(int selectedAudio, ScreenAudioReceiver* receiver) override {
    receiver_ = receiver;
    return capture_.init(this, selectedAudio == kMicrophone) ? S_OK : RECORD_E_AUDIO_NOT_FOUND;
  }
  const WAVEFORMATEX* captureFormat() const override { return capture_.captureFormat(); }
  void setStreamIndex(int stream) override { capture_.setStreamIndex(stream); }
  HRESULT start() override { return capture_.start() ? S_OK : RECORD_E_AUDIO_START; }
  // The stream's own stop; the capture keeps its time line for resume.
  void pause() override {
    if (capture_.capture()) capture_.capture()->stop();
  }
  void resume() override { capture_.resume(); }
  void stop() override { capture_.stop(); }

 private:
  void onAudioSample(IMFSample* sample, int stream) override {
    if (receiver_) receiver_->onAudioSample(sample, stream);
  }

  CAudioCapture capture_;
  ScreenAudioReceiver* receiver_ = nullptr;
};

}  // namespace

std::unique_ptr<ScreenAudio> wasapiScreenAudio() { return std::make_unique<WasapiScreenAudio>(); }

}  // namespace quillora::record
