// The two writers the record window may start, reached through small interfaces: the MP4
// screen writer (hardware road first when the profile allows, then software) and the AVI
// graph writer. Production objects come from productionRecordWriters(); tests hand in
// fakes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillora::record {

// Why a writer's start failed, as the writers report it.
constexpr HRESULT RECORD_E_FORMAT = static_cast<HRESULT>(0xE0000001);
constexpr HRESULT RECORD_E_AUDIO_NOT_FOUND = static_cast<HRESULT>(0xE0000004);
constexpr HRESULT RECORD_E_AUDIO_START = static_cast<HRESULT>(0xE0000006);

// The state word: bit 30 recording (also while paused), bit 31 paused, bits 0-23 seconds
// recorded without the pauses; 0 when nothing records.
constexpr uint32_t kStateRecording = 0x40000000;
constexpr uint32_t kStatePaused = 0x80000000;

// The MP4 writer (the screen writer with its capture thread).
class ScreenRecordWriter {
 public:
  virtual ~ScreenRecordWriter() = default;
  // Output size w x h, the rectangle in screen coordinates; S_OK when recording.
  virtual HRESULT StartHW(int w, int h, const wchar_t* path, const RECT& rectangle) = 0;
  virtual HRESULT StartSW(int w, int h, const wchar_t* path, const RECT& rectangle) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void Stop() = 0;
  virtual uint32_t stateWord() = 0;
};

// The AVI writer (a DirectShow graph through a named video compressor).
class AviRecordWriter {
 public:
  virtual ~AviRecordWriter() = default;
  // Records the rectangle (left, top, width, height) at the output size; TRUE when running.
  virtual BOOL start(const wchar_t* path, int left, int top, int width, int height, const wchar_t* codecName,
                     SIZE output) = 0;
  virtual HRESULT lastResult() const = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void stop() = 0;
  virtual uint32_t stateWord() = 0;
};

struct RecordWriters {
  // owner: the record window, which the writer's threads post 1725/2580 to.
  std::function<std::unique_ptr<ScreenRecordWriter>(HWND owner)> screen;
  // selectedAudio: the profile's Record\SelectedAudio.
  std::function<std::unique_ptr<AviRecordWriter>(HWND owner, int selectedAudio)> avi;
};

// The writers of the product: the AVI graph writer, and an MP4 writer whose starts fail
// with E_NOTIMPL until the screen writer is connected here.
RecordWriters productionRecordWriters();

}  // namespace quillora::record
