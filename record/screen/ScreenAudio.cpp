#include "record/screen/ScreenAudio.h"

#include "record/screen/ScreenRecordCodes.h"

namespace quillora::record {

namespace {

class UnconnectedAudio : public ScreenAudio {
 public:
  HRESULT init(int, ScreenAudioReceiver*) override { return RECORD_E_AUDIO_NOT_FOUND; }
  const WAVEFORMATEX* captureFormat() const override { return nullptr; }
  void setStreamIndex(int) override {}
  HRESULT start() override { return RECORD_E_AUDIO_START; }
  void pause() override {}
  void resume() override {}
  void stop() override {}
};

}  // namespace

std::unique_ptr<ScreenAudio> unconnectedScreenAudio() { return std::make_unique<UnconnectedAudio>(); }

}  // namespace quillora::record
