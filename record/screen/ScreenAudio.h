// The sound of an MP4 recording as the writer's starts use it: system sound (loopback of
// the default playback device) or the microphone, each packet handed to a receiver with
// its stream index. This is the part of the capture the writer calls, so the writer can
// be tested with a scripted sound source.
#pragma once

#include <windows.h>
#include <mfobjects.h>

#include <functional>
#include <memory>

namespace quillora::record {

// Receives the sound's samples: PCM or float packets (software road) or AAC frames
// (hardware road), on the sound's own thread.
class ScreenAudioReceiver {
 public:
  virtual ~ScreenAudioReceiver() = default;
  virtual void onAudioSample(IMFSample* sample, int stream) = 0;
};

class ScreenAudio {
 public:
  // The profile's Record/SelectedAudio values that record sound.
  static constexpr int kSystemSound = 0;
  static constexpr int kMicrophone = 1;

  virtual ~ScreenAudio() = default;
  // Opens the endpoint for selectedAudio; samples go to receiver. A failure is the
  // start's RECORD_E_AUDIO_NOT_FOUND.
  virtual HRESULT init(int selectedAudio, ScreenAudioReceiver* receiver) = 0;
  // The endpoint's format (null before a good init).
  virtual const WAVEFORMATEX* captureFormat() const = 0;
  virtual void setStreamIndex(int stream) = 0;
  virtual HRESULT start() = 0;
  // Pause stops the endpoint's stream; resume starts it again with the paused span cut.
  virtual void pause() = 0;
  virtual void resume() = 0;
  // Ends the capture; no sample arrives after it returns.
  virtual void stop() = 0;
};

// Makes the sound object of one start.
using ScreenAudioFactory = std::function<std::unique_ptr<ScreenAudio>()>;

// The product's: the default endpoint through WASAPI.
std::unique_ptr<ScreenAudio> wasapiScreenAudio();

}  // namespace quillora::record
