#include "record/window/RecordWriters.h"

#include "platform_windows/avirecord/AviRecord.h"

namespace quillora::record {

namespace {

// Until the MP4 screen writer is connected: every start fails, so the window reports
// "Codec initialization failed." and state 0 instead of claiming a recording.
class UnavailableScreenWriter : public ScreenRecordWriter {
 public:
  HRESULT StartHW(int, int, const wchar_t*, const RECT&) override { return E_NOTIMPL; }
  HRESULT StartSW(int, int, const wchar_t*, const RECT&) override { return E_NOTIMPL; }
  void pause() override {}
  void resume() override {}
  void Stop() override {}
  uint32_t stateWord() override { return 0; }
};

class GraphAviWriter : public AviRecordWriter {
 public:
  GraphAviWriter(HWND owner, int selectedAudio) : record_(owner, selectedAudio) {}
  BOOL start(const wchar_t* path, int left, int top, int width, int height, const wchar_t* codecName,
             SIZE output) override {
    return record_.start(path, left, top, width, height, codecName, output);
  }
  HRESULT lastResult() const override { return record_.lastResult(); }
  void pause() override { record_.pause(); }
  void resume() override { record_.resume(); }
  void stop() override { record_.stop(); }
  uint32_t stateWord() override { return record_.stateWord(); }

 private:
  CAviRecord record_;
};

}  // namespace

RecordWriters productionRecordWriters() {
  RecordWriters writers;
  writers.screen = [](HWND) -> std::unique_ptr<ScreenRecordWriter> { return std::make_unique<UnavailableScreenWriter>(); };
  writers.avi = [](HWND owner, int selectedAudio) -> std::unique_ptr<AviRecordWriter> {
    return std::make_unique<GraphAviWriter>(owner, selectedAudio);
  };
  return writers;
}

}  // namespace quillora::record
