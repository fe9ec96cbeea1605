// The AVI road of the recorder: a DirectShow graph ScreenSource -> Codec_<name> -> AviMux
// -> Writer, and with sound SoundSource -> SoundCodec (or straight on when the system has
// no "PCM" compressor) -> the same AviMux. It runs, pauses, resumes and stops the graph
// and gives the recorder's state word: bit 30 recording, bit 31 paused, bits 0-23 the
// recorded seconds without the pauses. Every wait on the graph is bounded, and a start
// that fails leaves no file it made.
#pragma once

#include <windows.h>
#include <control.h>
#include <strmif.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform_windows/avirecord/SoundCapture.h"

namespace quillora::record {

class CDSSoundSource;
class CScreenSource;

class CAviRecord {
 public:
  static constexpr DWORD kRecording = 0x40000000;
  static constexpr DWORD kPaused = 0x80000000;

  // selectedAudio: the profile's Record/SelectedAudio: 0 system sound, 1 microphone,
  // anything else none.
  CAviRecord(HWND owner, int selectedAudio);
  ~CAviRecord();
  CAviRecord(const CAviRecord&) = delete;
  CAviRecord& operator=(const CAviRecord&) = delete;

  // Records the screen rectangle (left, top, w, h) into path through the video compressor
  // named codecName, at the output size (zero: the rectangle's). TRUE when the graph runs.
  BOOL start(const wchar_t* path, int left, int top, int w, int h, const wchar_t* codecName, SIZE output = {0, 0});
  void pause();
  void resume();
  void stop();
  DWORD stateWord();
  // Why the last start failed (S_OK after a good one).
  HRESULT lastResult() const { return lastResult_; }

  // Frames the screen source has delivered since the start (0 without one).
  uint32_t framesDelivered() const;

  // For tests: where the sound source takes its bytes from (WASAPI otherwise).
  void setSoundCaptureFactory(std::function<std::unique_ptr<SoundCapture>()> factory) {
    soundCapture_ = std::move(factory);
  }

 private:
  BOOL fail(HRESULT hr);
  void stopGraph();
  void releaseAll();
  HRESULT connect(IBaseFilter* from, IBaseFilter* to);
  int64_t pinElapsed() const;

  HWND owner_;
  int selectedAudio_;
  bool comInitialized_ = false;
  IGraphBuilder* graph_ = nullptr;
  CScreenSource* screen_ = nullptr;
  CDSSoundSource* sound_ = nullptr;
  IBaseFilter* videoCodec_ = nullptr;
  IBaseFilter* soundCodec_ = nullptr;
  IBaseFilter* mux_ = nullptr;
  IBaseFilter* writer_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEvent* events_ = nullptr;  // held, not read
  DWORD state_ = 0;
  int64_t qpcFrequency_ = 1;
  int64_t qpcStart_ = 0;
  int64_t pausedElapsed_ = 0;
  HRESULT lastResult_ = S_OK;
  std::function<std::unique_ptr<SoundCapture>()> soundCapture_;
};

}  // namespace quillora::record
