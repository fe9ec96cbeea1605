/*
 * Binds the record window's two writer interfaces to the concrete recorders. Each adapter owns its
 * recorder by value and forwards calls unchanged, so the recorder lives exactly as long as the
 * adapter. productionRecordWriters hands out factories rather than writers, so no recorder exists
 * until the window has chosen one and calls the matching factory.
 */
#include "record/window/RecordWriters.h"

#include "platform_windows/avirecord/AviRecord.h"
#include "record/screen/CScreenRecord.h"

namespace quillora::record {

namespace {

class Mp4ScreenWriter : public ScreenRecordWriter {
 public:
  // quality is cast to unsigned without a range check, so a negative value would arrive as a very
  // large one.
  Mp4ScreenWriter(HWND owner, int selectedAudio, int quality)
      : record_(owner, ScreenRecordSettings{selectedAudio, static_cast<UINT32>(quality)}) {}
  HRESULT StartHW(int w, int h, const wchar_t* path, const RECT& rectangle) override {
    return record_.StartHW(w, h, path, rectangle);
  }
  HRESULT StartSW(int w, int h, const wchar_t* path, const RECT& rectangle) override {
    return record_.StartSW(w, h, path, rectangle);
  }
  void pause() override { record_.pause(); }
  void resume() override { record_.resume(); }
  void Stop() override { record_.Stop(); }
  uint32_t stateWord() override { return record_.stateWord(); }

 private:
  CScreenRecord record_;
};

class GraphAviWriter : public AviRecordWriter {
 public:
  GraphAviWriter(HWND owner, int selectedAudio) : record_(owner, selectedAudio) {}
  BOOL start(const wchar_t* path, int left, int top, int width, int height, const wchar_t* codecName,
             SIZE output) override {
    return record_.start(path, left, top, width, height, codecName, output);
  }
  // Gives the reason after start has returned FALSE, since start itself carries no error code.
  HRESULT lastResult() const override { return record_.lastResult(); }
  void pause() override { record_.pause(); }
  void resume() override { record_.resume(); }
  void stop() override { record_.stop(); }
  uint32_t stateWord() override { return record_.stateWord(); }

 private:
  CAviRecord record_;
};

}  // namespace

// Both factories capture nothing, so the returned struct can be copied and kept freely. Each call
// makes a new writer that the caller owns.
RecordWriters productionRecordWriters() {
  RecordWriters writers;
  writers.screen = [](HWND owner, int selectedAudio, int quality) -> std::unique_ptr<ScreenRecordWriter> {
    return std::make_unique<Mp4ScreenWriter>(owner, selectedAudio, quality);
  };
  writers.avi = [](HWND owner, int selectedAudio) -> std::unique_ptr<AviRecordWriter> {
    return std::make_unique<GraphAviWriter>(owner, selectedAudio);
  };
  return writers;
}

}  // namespace quillora::record
