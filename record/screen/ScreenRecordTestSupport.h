// What the MP4 writer's tests share: a scripted clock that lets the capture thread take a
// counted number of frames, a pattern source, a sink writer that notes every sample it
// passes on to the real one, a file system that fills up, a scripted sound source, and a
// window that collects the writer's messages. Test code only.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform_windows/mp4record/Win32FileSystem.h"
#include "record/screen/FrameSource.h"
#include "record/screen/RecordClock.h"
#include "record/screen/ScreenAudio.h"
#include "record/screen/SinkWriterFactory.h"

namespace quillora::record::test {

// 10 MHz; every wait of the capture loop takes one permit and jumps the counter to the
// wait's end, so a test lets exactly n more frames through with allow(n).
class ScriptedClock : public RecordClock {
 public:
  static constexpr int64_t kFrequency = 10'000'000;
  int64_t frequency() override { return kFrequency; }
  int64_t now() override {
    std::lock_guard<std::mutex> hold(mutex_);
    return now_;
  }
  void sleepUntil(int64_t until) override {
    std::unique_lock<std::mutex> hold(mutex_);
    ++waiting_;
    changed_.notify_all();
    // Bounded: a test that never lets the frame through fails instead of holding the
    // writer's Stop (and the test) for ever; the clock then runs free.
    if (!changed_.wait_for(hold, std::chrono::seconds(30), [&] { return open_ || permits_ > 0; })) open_ = true;
    --waiting_;
    if (!open_) --permits_;
    now_ = std::max(now_, until);
  }
  void allow(int frames) {
    std::lock_guard<std::mutex> hold(mutex_);
    permits_ += frames;
    changed_.notify_all();
  }
  // Every wait passes from now on (before a stop).
  void open() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void advance(int64_t ticks) {
    std::lock_guard<std::mutex> hold(mutex_);
    now_ += ticks;
  }
  // Waits until the loop stands at a wait with no permit left.
  bool waitIdle(DWORD limitMs = 20000) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return waiting_ > 0 && permits_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_ = 123'456'789;
  int permits_ = 0;
  int waiting_ = 0;
  bool open_ = false;
};

// Numbered frames: row y of frame n is filled with a colour from n and y, so a turned
// picture and a frame's number both show. Any rectangle on no screen is refused.
class PatternFrameSource : public FrameSource {
 public:
  bool locate(const RECT& rect) override {
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    return width_ > 0 && height_ > 0 && width_ <= 8192 && height_ <= 8192;
  }
  bool begin() override { return true; }
  bool copy(uint8_t* pixels) override {
    for (LONG y = 0; y < height_; ++y) {
      const uint32_t colour = rowColour(frames_, y);
      uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * width_ * 4);
      std::fill(row, row + width_, colour);
    }
    ++frames_;
    return true;
  }
  void end() override {}
  static uint32_t rowColour(uint32_t frame, LONG y) { return 0xFF000000u | (frame & 0xFF) << 16 | (static_cast<uint32_t>(y) & 0xFFFF); }

 private:
  LONG width_ = 0;
  LONG height_ = 0;
  uint32_t frames_ = 0;
};

// One sample as the sink writer got it.
struct SeenSample {
  DWORD stream;
  LONGLONG time;
  DWORD size;
  bool discontinuity;
  uint32_t firstPixel;  // the buffer's first 4 bytes
};

// Holds the video samples' writes while closed, as a slow encode does: a write that
// comes sets `entered` and waits for open().
class VideoGate {
 public:
  VideoGate() : entered_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), open_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}
  ~VideoGate() {
    CloseHandle(entered_);
    CloseHandle(open_);
  }
  void close() {
    ResetEvent(entered_);
    ResetEvent(open_);
  }
  void open() { SetEvent(open_); }
  bool waitEntered(DWORD limitMs = 20000) { return WaitForSingleObject(entered_, limitMs) == WAIT_OBJECT_0; }
  void pass() {
    if (WaitForSingleObject(open_, 0) == WAIT_OBJECT_0) return;
    SetEvent(entered_);
    WaitForSingleObject(open_, INFINITE);
  }

 private:
  HANDLE entered_;
  HANDLE open_;
};

// Passes every call on to the real writer and notes the samples.
class NotingSinkWriter final : public IMFSinkWriter {
 public:
  NotingSinkWriter(IMFSinkWriter* inner, std::shared_ptr<std::vector<SeenSample>> seen, std::shared_ptr<std::mutex> lock,
                   std::shared_ptr<VideoGate> gate = nullptr, std::shared_ptr<std::atomic<int>> finalizes = nullptr)
      : inner_(inner),
        seen_(std::move(seen)),
        lock_(std::move(lock)),
        gate_(std::move(gate)),
        finalizes_(std::move(finalizes)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override { return inner_->QueryInterface(riid, object); }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
      inner_->Release();
      delete this;
    }
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP AddStream(IMFMediaType* type, DWORD* index) override { return inner_->AddStream(type, index); }
  STDMETHODIMP SetInputMediaType(DWORD index, IMFMediaType* type, IMFAttributes* p) override {
    return inner_->SetInputMediaType(index, type, p);
  }
  STDMETHODIMP BeginWriting() override { return inner_->BeginWriting(); }
  STDMETHODIMP WriteSample(DWORD index, IMFSample* sample) override {
    if (index == 0 && gate_) gate_->pass();
    SeenSample seen = {index, -1, 0, false, 0};
    sample->GetSampleTime(&seen.time);
    seen.discontinuity = MFGetAttributeUINT32(sample, MFSampleExtension_Discontinuity, 0) != 0;
    IMFMediaBuffer* buffer = nullptr;
    if (SUCCEEDED(sample->ConvertToContiguousBuffer(&buffer))) {
      BYTE* bytes = nullptr;
      DWORD length = 0;
      if (SUCCEEDED(buffer->Lock(&bytes, nullptr, &length))) {
        seen.size = length;
        if (length >= 4) memcpy(&seen.firstPixel, bytes, 4);
        buffer->Unlock();
      }
      buffer->Release();
    }
    {
      std::lock_guard<std::mutex> hold(*lock_);
      seen_->push_back(seen);
    }
    return inner_->WriteSample(index, sample);
  }
  STDMETHODIMP SendStreamTick(DWORD i, LONGLONG t) override { return inner_->SendStreamTick(i, t); }
  STDMETHODIMP PlaceMarker(DWORD i, void* c) override { return inner_->PlaceMarker(i, c); }
  STDMETHODIMP NotifyEndOfSegment(DWORD i) override { return inner_->NotifyEndOfSegment(i); }
  STDMETHODIMP Flush(DWORD i) override { return inner_->Flush(i); }
  STDMETHODIMP Finalize() override {
    ++finalized;
    const HRESULT hr = inner_->Finalize();
    if (finalizes_) ++*finalizes_;
    return hr;
  }
  STDMETHODIMP GetServiceForStream(DWORD i, REFGUID s, REFIID r, LPVOID* o) override {
    return inner_->GetServiceForStream(i, s, r, o);
  }
  STDMETHODIMP GetStatistics(DWORD i, MF_SINK_WRITER_STATISTICS* s) override { return inner_->GetStatistics(i, s); }
  int finalized = 0;

 private:
  LONG references_ = 1;
  IMFSinkWriter* inner_;
  std::shared_ptr<std::vector<SeenSample>> seen_;
  std::shared_ptr<std::mutex> lock_;
  std::shared_ptr<VideoGate> gate_;
  std::shared_ptr<std::atomic<int>> finalizes_;
};

// The real factory's writers, each wrapped to note its samples.
class NotingFactory : public SinkWriterFactory {
 public:
  explicit NotingFactory(std::shared_ptr<mp4::FileSystem> files = nullptr) : inner_(mp4SinkWriterFactory(std::move(files))) {}
  HRESULT create(const std::wstring& path, IMFSinkWriter** writer) override {
    ++creates;
    IMFSinkWriter* real = nullptr;
    const HRESULT hr = inner_->create(path, &real);
    if (FAILED(hr)) return hr;
    *writer = new NotingSinkWriter(real, seen_, lock_, videoGate, finalizes);
    return S_OK;
  }
  bool remove(const std::wstring& path) override {
    ++removals;
    return inner_->remove(path);
  }
  bool isFileFailure(HRESULT hr) const override { return inner_->isFileFailure(hr); }
  std::vector<SeenSample> seen(DWORD stream = 0) {
    std::lock_guard<std::mutex> hold(*lock_);
    std::vector<SeenSample> found;
    for (const SeenSample& s : *seen_) {
      if (s.stream == stream) found.push_back(s);
    }
    return found;
  }
  int creates = 0;
  int removals = 0;
  std::shared_ptr<VideoGate> videoGate = std::make_shared<VideoGate>();
  // Finalize calls that returned, on whichever thread made them.
  std::shared_ptr<std::atomic<int>> finalizes = std::make_shared<std::atomic<int>>(0);

 private:
  std::shared_ptr<SinkWriterFactory> inner_;
  std::shared_ptr<std::vector<SeenSample>> seen_ = std::make_shared<std::vector<SeenSample>>();
  std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
};

// A volume that fills at `room` bytes: the write that crosses it writes what fits and
// reports success with the short count, as Wine does; every later write fails.
class FillingFileSystem : public mp4::FileSystem {
 public:
  explicit FillingFileSystem(uint64_t room) : room_(room) {}
  std::unique_ptr<mp4::OutputFile> create(const std::string& path) override {
    auto file = system_.create(path);
    if (!file) return nullptr;
    return std::make_unique<Limited>(std::move(file), room_, writes);
  }
  bool remove(const std::string& path) override { return system_.remove(path); }
  std::shared_ptr<int> writes = std::make_shared<int>(0);

 private:
  class Limited : public mp4::OutputFile {
   public:
    Limited(std::unique_ptr<mp4::OutputFile> inner, uint64_t room, std::shared_ptr<int> writes)
        : inner_(std::move(inner)), room_(room), writes_(std::move(writes)) {}
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      ++*writes_;
      written = 0;
      if (offset >= room_) return false;
      const uint32_t fits = static_cast<uint32_t>(std::min<uint64_t>(size, room_ - offset));
      return inner_->writeAt(offset, data, fits, written);
    }
    bool flush() override { return inner_->flush(); }
    bool truncate(uint64_t size) override { return inner_->truncate(size); }

   private:
    std::unique_ptr<mp4::OutputFile> inner_;
    uint64_t room_;
    std::shared_ptr<int> writes_;
  };
  Win32FileSystem system_;
  uint64_t room_;
};

// Sound from a script: 48 kHz stereo float; the test hands packets in with deliver().
class ScriptedAudio : public ScreenAudio {
 public:
  struct Log {
    int inits = 0, starts = 0, pauses = 0, resumes = 0, stops = 0;
    int stream = -1;
    HRESULT initResult = S_OK;
    HRESULT startResult = S_OK;
    ScreenAudioReceiver* receiver = nullptr;
  };
  explicit ScriptedAudio(std::shared_ptr<Log> log) : log_(std::move(log)) {
    format_.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format_.nChannels = 2;
    format_.nSamplesPerSec = 48000;
    format_.wBitsPerSample = 32;
    format_.nBlockAlign = 8;
    format_.nAvgBytesPerSec = 48000 * 8;
  }
  HRESULT init(int, ScreenAudioReceiver* receiver) override {
    ++log_->inits;
    log_->receiver = receiver;
    return log_->initResult;
  }
  const WAVEFORMATEX* captureFormat() const override { return &format_; }
  void setStreamIndex(int stream) override { log_->stream = stream; }
  HRESULT start() override {
    ++log_->starts;
    return log_->startResult;
  }
  void pause() override { ++log_->pauses; }
  void resume() override { ++log_->resumes; }
  void stop() override {
    ++log_->stops;
    log_->receiver = nullptr;
  }

 private:
  std::shared_ptr<Log> log_;
  WAVEFORMATEX format_ = {};
};

// A 10 ms packet of a 1 kHz tone at time, with its duration.
inline void deliverTone(ScreenAudioReceiver* receiver, int stream, LONGLONG time) {
  std::vector<float> packet(480 * 2);
  for (size_t i = 0; i < 480; ++i) packet[2 * i] = packet[2 * i + 1] = static_cast<float>(0.3 * ((i / 24) % 2 ? 1 : -1));
  IMFMediaBuffer* buffer = nullptr;
  MFCreateMemoryBuffer(static_cast<DWORD>(packet.size() * 4), &buffer);
  BYTE* bytes = nullptr;
  buffer->Lock(&bytes, nullptr, nullptr);
  memcpy(bytes, packet.data(), packet.size() * 4);
  buffer->Unlock();
  buffer->SetCurrentLength(static_cast<DWORD>(packet.size() * 4));
  IMFSample* sample = nullptr;
  MFCreateSample(&sample);
  sample->AddBuffer(buffer);
  buffer->Release();
  sample->SetSampleTime(time);
  sample->SetSampleDuration(100'000);
  receiver->onAudioSample(sample, stream);
  sample->Release();
}

// A message-only window that counts the writer's messages (1725 with their wParam).
class OwnerWindow {
 public:
  OwnerWindow() {
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~OwnerWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }
  // The writer-failure messages waiting now (taken from the queue).
  int takeFailures(WPARAM* lastWParam = nullptr) {
    int n = 0;
    MSG message;
    while (PeekMessageW(&message, hwnd_, 1725, 1725, PM_REMOVE)) {
      ++n;
      if (lastWParam) *lastWParam = message.wParam;
    }
    return n;
  }
  bool waitForFailure(DWORD limitMs = 20000) {
    const DWORD until = GetTickCount() + limitMs;
    MSG message;
    while (GetTickCount() < until) {
      if (PeekMessageW(&message, hwnd_, 1725, 1725, PM_NOREMOVE)) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
    }
    return false;
  }

 private:
  HWND hwnd_ = nullptr;
};

}  // namespace quillora::record::test
