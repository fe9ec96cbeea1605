// The two writers the record window may start, reached through small interfaces: the MP4
// screen writer (hardware road first when the profile allows, then software) and the AVI
// graph writer. Production objects come from productionRecordWriters(); tests hand in
// fakes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/record/media/RecordStateWord.h"
#include "record/screen/ScreenRecordCodes.h"

namespace quillora::record {

using media::kStatePaused;
using media::kStateRecording;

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
  // owner: the record window, which the writer's threads post 1725/2580 to;
  // selectedAudio and quality: the profile's Record\SelectedAudio and Record\Quality.
  std::function<std::unique_ptr<ScreenRecordWriter>(HWND owner, int selectedAudio, int quality)> screen;
  // selectedAudio: the profile's Record\SelectedAudio.
  std::function<std::unique_ptr<AviRecordWriter>(HWND owner, int selectedAudio)> avi;
};

// The writers of the product: the MP4 screen writer and the AVI graph writer.
RecordWriters productionRecordWriters();

}  // namespace quillora::record
