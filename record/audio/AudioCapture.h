// The recording's sound: opens the default endpoint (the playback device's loopback, or
// the microphone), owns its capture stream, and turns each packet into a sample on the
// recording's time line (100-ns units from qpcStart) for a receiver. Pause is the
// stream's own stop (the MP4 writer calls it); resume moves qpcStart so the time line
// goes on where the last packet ended.
//
// Only mix formats the framer can read (PCM or float, plain or extensible, 1..8
// channels) are taken: any other fails init. A packet without a usable position is timed
// by the clock on arrival; the part of a packet before time 0 is left out.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/record/media/AudioFormat.h"
#include "record/audio/AudioCaptureNotify.h"
#include "record/audio/AudioEndpoints.h"
#include "record/audio/WASAPICapture.h"

namespace quillora::record {

class CAudioCapture final : public CWASAPICapture::IWASAPINotify {
 public:
  explicit CAudioCapture(std::shared_ptr<AudioEndpoints> endpoints = nullptr);
  ~CAudioCapture();
  CAudioCapture(const CAudioCapture&) = delete;
  CAudioCapture& operator=(const CAudioCapture&) = delete;

  bool init(IAudioCaptureNotify* receiver, bool microphone);
  bool start();
  void stop();
  void resume();

  // The stream, for the writer's pause (its stop); null before init and after stop.
  CWASAPICapture* capture() const { return capture_; }
  // The capture format, null without a stream.
  const WAVEFORMATEX* captureFormat() const { return capture_ ? capture_->mixFormat() : nullptr; }
  // The stream index handed with each sample; set before start.
  void setStreamIndex(int index) { streamIndex_ = index; }
  int streamIndex() const { return streamIndex_; }

  void onCapture(const BYTE* data, UINT32 frames, UINT64 qpcPosition) override;

 private:
  CWASAPICapture* capture_ = nullptr;  // owned reference
  IMMDevice* endpoint_ = nullptr;      // owned reference
  IAudioCaptureNotify* receiver_ = nullptr;  // not owned
  int streamIndex_ = -1;
  std::atomic<bool> started_{false};
  uint64_t qpcFrequency_ = 0;
  uint64_t qpcStart_ = 0;
  // Counter ticks from qpcStart to the end of the last packet handed on. Written on the
  // capture thread; read by resume after the thread was joined.
  int64_t lastElapsed_ = 0;
  bool comInitialized_ = false;

  std::shared_ptr<AudioEndpoints> endpoints_;
  media::AudioFormat format_;
};

}  // namespace quillora::record
