// The MP4 writer under Wine with its real sink writer, encoders and files, fed by the
// pattern source on a scripted clock; ffprobe reads the files.
#include "record/screen/CScreenRecord.h"

#include <gtest/gtest.h>
#include <mferror.h>

#include <atomic>
#include <string>
#include <thread>

#include <psapi.h>

#include "platform/TraceTestSupport.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "record/screen/FakeAsyncEncoder.h"
#include "record/screen/ScreenRecordTestSupport.h"

namespace quillora::record {
namespace {

using test::ScriptedClock;

class ScreenRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    folder_ = std::wstring(base) + L"screenrec_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
    clock_ = std::make_shared<ScriptedClock>();
    writers_ = std::make_shared<test::NotingFactory>();
    audioLog_ = std::make_shared<test::ScriptedAudio::Log>();
  }
  void TearDown() override {
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring file(const wchar_t* name) {
    files_.push_back(folder_ + L"\\" + name);
    return files_.back();
  }
  static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  ScreenRecordParts parts() {
    ScreenRecordParts p;
    p.frames = [](DWORD) { return std::make_unique<test::PatternFrameSource>(); };
    p.clock = clock_;
    p.writers = writers_;
    auto log = audioLog_;
    p.audio = [log] { return std::make_unique<test::ScriptedAudio>(log); };
    return p;
  }
  std::unique_ptr<CScreenRecord> recorder(int selectedAudio = 2) {
    ScreenRecordSettings settings;
    settings.selectedAudio = selectedAudio;
    return std::make_unique<CScreenRecord>(owner_.hwnd(), settings, parts());
  }
  // Lets n more frames through, one at a time at the writer thread's pace (so the queue
  // never drops one), and waits until the loop stands again with all of them written.
  void frames(const CScreenRecord& rec, int n) {
    for (int i = 0; i < n; ++i) {
      clock_->allow(1);
      ASSERT_TRUE(clock_->waitIdle());
      ASSERT_TRUE(written(rec));
    }
  }
  static bool written(const CScreenRecord& rec) {
    return directshow::fake::waitUntil([&] { return rec.framesHandled() >= rec.framesQueued(); }, 20000);
  }
  // The file as tools read it: ffmpeg decodes it without a word.
  static void expectClean(const std::wstring& path) {
    EXPECT_EQ(directshow::fake::decodeErrors(path), "") << "ffmpeg -v error -i file -f null -";
  }

  std::wstring folder_;
  std::vector<std::wstring> files_;
  std::shared_ptr<ScriptedClock> clock_;
  std::shared_ptr<test::NotingFactory> writers_;
  std::shared_ptr<test::ScriptedAudio::Log> audioLog_;
  test::OwnerWindow owner_;
};

// The software road at 1280 x 720: the start's traces and state, whole bottom-up frames
// on the scripted clock's 30 fps slots, the first marked as a discontinuity.
TEST_F(ScreenRecordTest, SoftwareRoadWritesTimedBottomUpFrames) {
  testsupport::TraceLines traces;
  const std::wstring path = file(L"sw.mp4");
  auto rec = recorder();
  ASSERT_EQ(rec->StartSW(1280, 720, path.c_str(), {0, 0, 1280, 720}), S_OK);
  EXPECT_EQ(rec->stateWord(), 0x40000000u);
  EXPECT_TRUE(rec->hasThread());
  ASSERT_TRUE(clock_->waitIdle());
  frames(*rec, 9);
  const auto seen = writers_->seen();
  ASSERT_EQ(seen.size(), 10u);
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].size, 3'686'400u);
    EXPECT_EQ(seen[i].discontinuity, i == 0);
    // Slots of 10^7 / 30 ticks from the start, counted whole and rounded up: 3,000 ticks
    // of the file's 90 kHz each.
    EXPECT_EQ(seen[i].time, static_cast<LONGLONG>((i * 10'000'000 + 29) / 30));
    // Bottom row first: the buffer begins with the picture's last row.
    EXPECT_EQ(seen[i].firstPixel, test::PatternFrameSource::rowColour(static_cast<uint32_t>(i), 719));
  }
  EXPECT_EQ(rec->framesWritten(), 10u);
  clock_->open();
  const ULONGLONG stopAt = GetTickCount64();
  rec->Stop();
  const ULONGLONG stopMs = GetTickCount64() - stopAt;
  printf("stop at 720p: %llu ms to a finalised file\n", stopMs);
  EXPECT_LE(stopMs, 3 * 2000u) << "2 s at most, failing at three times that";
  EXPECT_EQ(rec->stateWord(), 0u);
  EXPECT_FALSE(rec->hasThread());
  EXPECT_EQ(writers_->removals, 0);

  const auto lines = traces.lines();
  const auto at = [&](const char* text) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }) -
           lines.begin();
  };
  EXPECT_LT(at("StartSW"), at("nFrameRate:30"));
  EXPECT_LT(at("nFrameRate:30"), at("*** Start Record"));
  EXPECT_LT(at("*** Start Record"), static_cast<long>(lines.size()));

  auto v = directshow::fake::probe(path, "v");
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["width"], "1280");
  EXPECT_EQ(v["height"], "720");
  EXPECT_GE(std::atoi(v["nb_read_frames"].c_str()), 10);
  EXPECT_EQ(directshow::fake::probe(path, "a", "stream=codec_name")["codec_name"], "") << "SelectedAudio 2: no track";
  EXPECT_EQ(directshow::fake::probe(path, "v", "stream=r_frame_rate")["r_frame_rate"], "30/1");
  expectClean(path);
}

// Pause and resume: no frame while paused, the next frame one slot after the last, the
// state word's seconds without the pause; a stop while paused finalises the file.
TEST_F(ScreenRecordTest, PauseCutsThePausedSpan) {
  const std::wstring path = file(L"pause.mp4");
  auto rec = recorder();
  rec->pause();
  EXPECT_EQ(rec->stateWord(), 0u) << "pause while stopped";
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(clock_->waitIdle());
  frames(*rec, 59);  // two seconds
  rec->resume();
  EXPECT_EQ(rec->stateWord(), 0x40000001u) << "resume while recording changes nothing";
  const LONGLONG before = rec->lastFrameTime();
  EXPECT_EQ(before, (59 * 10'000'000LL + 29) / 30);

  rec->pause();
  EXPECT_EQ(rec->stateWord(), 0xC0000001u);
  clock_->allow(1);  // the loop may finish the slot it waits for, then blocks on the pause
  clock_->advance(3600 * ScriptedClock::kFrequency);
  Sleep(50);
  ASSERT_TRUE(written(*rec));
  const uint32_t paused = rec->framesWritten();
  clock_->advance(ScriptedClock::kFrequency);
  Sleep(50);
  ASSERT_TRUE(written(*rec));
  EXPECT_EQ(rec->framesWritten(), paused) << "no frames while paused";
  EXPECT_EQ(paused, 60u);
  EXPECT_EQ(rec->stateWord(), 0xC0000001u) << "the hour does not count";

  const LONGLONG lastBefore = rec->lastFrameTime();
  rec->resume();
  EXPECT_EQ(rec->stateWord() & 0xC0000000, 0x40000000u);
  clock_->waitIdle();
  frames(*rec, 30);
  const auto seen = writers_->seen();
  ASSERT_GT(seen.size(), paused);
  EXPECT_EQ(seen[paused].time, (static_cast<LONGLONG>(paused) * 10'000'000 + 29) / 30)
      << "the slot after the last frame before the pause";
  EXPECT_EQ(lastBefore, seen[paused - 1].time);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].time, seen[i - 1].time) << i;
  EXPECT_LT(seen.back().time, 4 * 10'000'000LL);
  EXPECT_EQ(rec->stateWord(), 0x40000003u);

  rec->pause();
  const uint32_t atStop = rec->framesWritten();
  clock_->open();
  rec->Stop();
  EXPECT_EQ(rec->framesWritten(), atStop) << "no frame after a stop while paused";
  rec->Stop();  // twice
  rec->resume();
  EXPECT_EQ(rec->stateWord(), 0u);
  auto v = directshow::fake::probe(path, "v", "stream=nb_read_frames,duration,r_frame_rate");
  EXPECT_EQ(v["nb_read_frames"], std::to_string(atStop));
  EXPECT_LT(std::atof(v["duration"].c_str()), 4.5);
  EXPECT_EQ(v["r_frame_rate"], "30/1");
  expectClean(path);
}

// A source that could give hundreds of frames a second reaches the file at 30 a second
// on the real clock; the capture thread's own work per frame is printed.
TEST_F(ScreenRecordTest, PacingHoldsThirtyFramesASecond) {
  const std::wstring path = file(L"pace.mp4");
  ScreenRecordParts p = parts();
  p.clock = nullptr;  // the performance counter
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  Sleep(2000);  // the rate over a span of real time is what is measured
  rec.Stop();
  QueryPerformanceCounter(&t1);
  const double seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
  const auto seen = writers_->seen();
  ASSERT_GE(seen.size(), 2u);
  const double span = static_cast<double>(seen.back().time - seen.front().time) / 1e7;
  const double fps = static_cast<double>(seen.size() - 1) / span;
  printf("pacing: %zu frames in %.2f s of sample time (%.2f fps), %.2f s recorded\n", seen.size(), span, fps, seconds);
  EXPECT_LE(fps, 30.5);
  EXPECT_GE(fps, 30.0 / 3) << "the pattern source is never the bottleneck";
  auto v = directshow::fake::probe(path, "v", "stream=nb_read_frames,r_frame_rate");
  EXPECT_EQ(v["nb_read_frames"], std::to_string(seen.size()));
  EXPECT_EQ(v["r_frame_rate"], "30/1");
  expectClean(path);
}

// A disk that fills: the writer's failure is posted once, the capture ends, and the file
// plays up to its last whole fragment.
TEST_F(ScreenRecordTest, FullDiskEndsTheCaptureOnce) {
  const std::wstring path = file(L"full.mp4");
  auto files = std::make_shared<test::FillingFileSystem>(150'000);
  writers_ = std::make_shared<test::NotingFactory>(files);
  auto rec = recorder();
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  ASSERT_TRUE(owner_.waitForFailure());
  Sleep(200);
  const size_t offered = writers_->seen().size();
  Sleep(300);
  EXPECT_EQ(writers_->seen().size(), offered) << "no frames after the failure";
  WPARAM wParam = 0;
  EXPECT_EQ(owner_.takeFailures(&wParam), 1);
  EXPECT_EQ(wParam, 2580u);
  EXPECT_EQ(rec->stateWord() & 0x40000000, 0x40000000u) << "recording until the host stops it";
  rec->Stop();
  EXPECT_EQ(owner_.takeFailures(), 0);
  EXPECT_EQ(writers_->removals, 0) << "the recording is kept";
  auto v = directshow::fake::probe(path, "v");
  EXPECT_EQ(v["codec_name"], "h264");
  const int played = std::atoi(v["nb_read_frames"].c_str());
  EXPECT_GE(played, 30) << "at least the first whole fragment";
  EXPECT_LT(played, static_cast<int>(offered));
  expectClean(path);
}

// The frame buffers are used again once the writer lets them go: a few are made for a
// whole recording.
TEST_F(ScreenRecordTest, FrameBuffersAreUsedAgain) {
  const std::wstring path = file(L"reuse.mp4");
  ScreenRecordParts p = parts();
  auto calls = std::make_shared<int>(0);
  p.createBuffer = [calls](DWORD size, IMFMediaBuffer** buffer) {
    ++*calls;
    return MFCreateMemoryBuffer(size, buffer);
  };
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(clock_->waitIdle());
  frames(rec, 30);
  clock_->open();
  rec.Stop();
  EXPECT_GE(rec.framesWritten(), 30u);
  // Every frame the queue holds, the one written and the one copied.
  EXPECT_LE(*calls, static_cast<int>(CScreenRecord::kVideoQueueFrames + 2));
  EXPECT_EQ(directshow::fake::probe(path, "v")["nb_read_frames"], std::to_string(rec.framesWritten()));
  expectClean(path);
}

// A memory buffer that cannot be made ends the capture with the same message. Each buffer
// made is held (as a writer that queues samples holds them), so every frame needs a new one
// once the pool's, made before the first frame, are all held.
TEST_F(ScreenRecordTest, BufferFailureEndsTheCapture) {
  const std::wstring path = file(L"buffer.mp4");
  ScreenRecordParts p = parts();
  auto held = std::make_shared<std::vector<IMFMediaBuffer*>>();
  p.createBuffer = [held](DWORD size, IMFMediaBuffer** buffer) {
    if (held->size() >= CScreenRecord::kVideoQueueFrames + 2 + 5) return E_OUTOFMEMORY;
    const HRESULT hr = MFCreateMemoryBuffer(size, buffer);
    if (SUCCEEDED(hr)) {
      (*buffer)->AddRef();
      held->push_back(*buffer);
    }
    return hr;
  };
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  ASSERT_TRUE(owner_.waitForFailure());
  rec.Stop();
  EXPECT_EQ(owner_.takeFailures(), 1);
  EXPECT_EQ(rec.framesWritten(), 5u);
  EXPECT_EQ(directshow::fake::probe(path, "v")["nb_read_frames"], "5");
  expectClean(path);
  for (IMFMediaBuffer* buffer : *held) buffer->Release();
}

// Starts that cannot record fail at once, leave no file and no thread, and never delete
// a file that was there before.
TEST_F(ScreenRecordTest, BadStartsLeaveNothing) {
  struct Case {
    const char* what;
    RECT rect;
    int w, h;
    HRESULT expected;  // S_FALSE: any failure
  } cases[] = {
      {"empty", {0, 0, 0, 240}, 320, 240, E_INVALIDARG},
      {"negative", {320, 240, 0, 0}, 320, 240, E_INVALIDARG},
      {"32767 wide", {0, 0, 32767, 100}, 32766, 100, E_INVALIDARG},
      {"1 x 1", {0, 0, 1, 1}, 1, 1, S_FALSE},
      {"zero output", {0, 0, 320, 240}, 0, 0, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = file(L"bad.mp4");
    auto rec = recorder();
    const HRESULT hr = rec->StartSW(c.w, c.h, path.c_str(), c.rect);
    if (c.expected == S_FALSE) {
      EXPECT_TRUE(FAILED(hr));
    } else {
      EXPECT_EQ(hr, c.expected);
    }
    EXPECT_FALSE(rec->hasThread());
    EXPECT_EQ(rec->stateWord(), 0u);
    EXPECT_FALSE(exists(path));
  }

  // A file already at the path stays when the start fails before making its own.
  const std::wstring kept = file(L"kept.mp4");
  HANDLE handle = CreateFileW(kept.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(handle);
  auto rec = recorder();
  EXPECT_EQ(rec->StartSW(320, 240, kept.c_str(), {0, 0, 0, 0}), E_INVALIDARG);
  EXPECT_TRUE(exists(kept));
  EXPECT_EQ(writers_->removals, 0);
}

// SelectedAudio other than 0 and 1: no sound track, the sound never opened.
TEST_F(ScreenRecordTest, NoSoundTrackFor2And5) {
  for (int selected : {2, 5, -1}) {
    const std::wstring path = file(L"quiet.mp4");
    auto rec = recorder(selected);
    ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK) << selected;
    clock_->open();
    Sleep(100);
    rec->Stop();
    EXPECT_EQ(audioLog_->inits, 0);
    EXPECT_EQ(directshow::fake::probe(path, "a", "stream=codec_name")["codec_name"], "") << selected;
    expectClean(path);
    DeleteFileW(path.c_str());
  }
}

// A sound source that cannot be opened or started fails the start without a file.
TEST_F(ScreenRecordTest, SoundFailuresLeaveNoFile) {
  audioLog_->initResult = E_FAIL;
  const std::wstring none = file(L"none.mp4");
  EXPECT_EQ(recorder(1)->StartSW(320, 240, none.c_str(), {0, 0, 320, 240}), RECORD_E_AUDIO_NOT_FOUND);
  EXPECT_FALSE(exists(none));
  audioLog_->initResult = S_OK;
  audioLog_->startResult = E_FAIL;
  EXPECT_EQ(recorder(0)->StartSW(320, 240, none.c_str(), {0, 0, 320, 240}), RECORD_E_AUDIO_START);
  EXPECT_FALSE(exists(none)) << "the start made the file, so it deletes it";
  EXPECT_EQ(writers_->removals, 1);

  // The product's sound until the capture is connected: not found, no file.
  CScreenRecord product(owner_.hwnd(), {1, 50}, [&] {
    ScreenRecordParts p = parts();
    p.audio = nullptr;
    return p;
  }());
  EXPECT_EQ(product.StartSW(320, 240, none.c_str(), {0, 0, 320, 240}), RECORD_E_AUDIO_NOT_FOUND);
  EXPECT_FALSE(exists(none));
}

// Scripted sound packets reach the file as an AAC track; pause and resume reach the sound.
TEST_F(ScreenRecordTest, ScriptedSoundGivesAnAacTrack) {
  const std::wstring sound = file(L"sound.mp4");
  auto rec = recorder(1);
  ASSERT_EQ(rec->StartSW(320, 240, sound.c_str(), {0, 0, 320, 240}), S_OK);
  EXPECT_EQ(audioLog_->stream, 1);
  ASSERT_NE(audioLog_->receiver, nullptr);
  clock_->waitIdle();
  for (int i = 0; i < 60; ++i) {
    frames(*rec, 1);
    test::deliverTone(audioLog_->receiver, audioLog_->stream, LONGLONG{i} * 333'333);
  }
  rec->pause();
  rec->resume();
  EXPECT_EQ(audioLog_->pauses, 1);
  EXPECT_EQ(audioLog_->resumes, 1);
  clock_->open();
  rec->Stop();
  EXPECT_GE(audioLog_->stops, 1);
  EXPECT_EQ(directshow::fake::probe(sound, "a", "stream=codec_name,sample_rate")["codec_name"], "aac");
  expectClean(sound);
}

// A video frame whose encode is slow holds the sink writer; the sound's capture thread
// still hands on 1 s of packets without waiting, and they reach the file in order with
// their own times once the frame is through.
TEST_F(ScreenRecordTest, SoundNeverWaitsOnASlowVideoEncode) {
  const std::wstring path = file(L"slow.mp4");
  auto rec = recorder(1);
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(clock_->waitIdle());
  writers_->videoGate->close();
  clock_->allow(1);
  ASSERT_TRUE(writers_->videoGate->waitEntered());

  HANDLE delivered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScreenAudioReceiver* receiver = audioLog_->receiver;
  const int stream = audioLog_->stream;
  std::thread capture([&] {
    for (int i = 0; i < 100; ++i) test::deliverTone(receiver, stream, LONGLONG{i} * 100'000);
    SetEvent(delivered);
  });
  const DWORD waited = WaitForSingleObject(delivered, 20000);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the sound waited on the video frame's encode";
  EXPECT_TRUE(writers_->seen(1).empty()) << "the frame still holds the writer";
  writers_->videoGate->open();
  capture.join();
  CloseHandle(delivered);
  frames(*rec, 5);
  clock_->open();
  rec->Stop();

  EXPECT_EQ(rec->audioDropped(), 0u);
  const auto sound = writers_->seen(1);
  ASSERT_EQ(sound.size(), 100u);
  for (size_t i = 0; i < sound.size(); ++i) EXPECT_EQ(sound[i].time, static_cast<LONGLONG>(i) * 100'000) << i;
  auto a = directshow::fake::probe(path, "a", "stream=codec_name,start_time,duration");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_NEAR(std::atof(a["start_time"].c_str()), 0.0, 0.001);
  EXPECT_NEAR(std::atof(a["duration"].c_str()), 1.0, 0.03);
  expectClean(path);
}

// A screen copy that never returns (a screen that does not answer): Stop gives the capture
// thread up after its bound, finalises the file with the frames written, and returns. The
// thread is not terminated: once its copy comes back it ends by itself, writing nothing.
TEST_F(ScreenRecordTest, StopGivesUpACopyThatHangs) {
  struct Hang {
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Hang() {
      CloseHandle(entered);
      CloseHandle(letGo);
      CloseHandle(ended);
    }
  };
  // The pattern for three frames, then a copy that waits for letGo.
  class HangingSource : public test::PatternFrameSource {
   public:
    explicit HangingSource(std::shared_ptr<Hang> hang) : hang_(std::move(hang)) {}
    bool copy(uint8_t* pixels) override {
      if (++copies_ > 3) {
        SetEvent(hang_->entered);
        WaitForSingleObject(hang_->letGo, INFINITE);
      }
      return test::PatternFrameSource::copy(pixels);
    }
    void end() override { SetEvent(hang_->ended); }

   private:
    std::shared_ptr<Hang> hang_;
    int copies_ = 0;
  };
  auto hang = std::make_shared<Hang>();
  const std::wstring path = file(L"hang.mp4");
  ScreenRecordParts p = parts();
  p.frames = [hang](DWORD) { return std::make_unique<HangingSource>(hang); };
  auto rec = std::make_unique<CScreenRecord>(owner_.hwnd(), ScreenRecordSettings{2, 50}, p);
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  ASSERT_EQ(WaitForSingleObject(hang->entered, 20000), WAIT_OBJECT_0);

  const ULONGLONG before = GetTickCount64();
  rec->Stop();
  const ULONGLONG took = GetTickCount64() - before;
  printf("stop with a hung copy: %llu ms\n", took);
  EXPECT_LT(took, 2 * (CScreenRecord::kStopWaitMs + CScreenRecord::kAbandonWaitMs));
  EXPECT_TRUE(rec->abandonedThread());
  EXPECT_FALSE(rec->hasThread());
  EXPECT_EQ(rec->stateWord(), 0u);
  EXPECT_EQ(rec->framesWritten(), 3u);
  auto v = directshow::fake::probe(path, "v");
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["nb_read_frames"], "3") << "finalised with the frames written before the hang";
  expectClean(path);

  // The object goes; the copy then returns and the thread ends on what it holds itself.
  rec.reset();
  SetEvent(hang->letGo);
  EXPECT_EQ(WaitForSingleObject(hang->ended, 20000), WAIT_OBJECT_0);
  EXPECT_EQ(writers_->seen().size(), 3u) << "nothing written after the stop";
}

// A video write that does not return (an encode that hangs) holds the sink writer, and
// the sound's writer waits behind it; the copies go on into the queue until it is full,
// then their frames are dropped. Stop still comes back in bounded time with state 0,
// leaving the file to that write, which finalises it once it returns; the writer thread
// then ends by itself, writing nothing more.
TEST_F(ScreenRecordTest, StopGivesUpAnEncodeThatHangs) {
  const std::wstring path = file(L"hungencode.mp4");
  auto rec = recorder(1);
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(clock_->waitIdle());
  frames(*rec, 3);
  writers_->videoGate->close();
  clock_->allow(1);
  ASSERT_TRUE(writers_->videoGate->waitEntered());
  const size_t before = writers_->seen().size();
  for (int i = 0; i < 10; ++i) test::deliverTone(audioLog_->receiver, audioLog_->stream, LONGLONG{i} * 100'000);
  clock_->open();  // the capture goes on beside the hung write

  const ULONGLONG stopAt = GetTickCount64();
  rec->Stop();
  const ULONGLONG took = GetTickCount64() - stopAt;
  printf("stop with a hung encode: %llu ms\n", took);
  EXPECT_LT(took, 2 * (CScreenRecord::kStopWaitMs + CScreenRecord::kAbandonWaitMs));
  EXPECT_TRUE(rec->abandonedThread());
  EXPECT_FALSE(rec->hasThread());
  EXPECT_EQ(rec->stateWord(), 0u);
  EXPECT_EQ(writers_->finalizes->load(), 0) << "the file is left to the hung write";
  rec.reset();

  // The write returns: it finalises the file, and the writer thread ends on what it holds.
  writers_->videoGate->open();
  ASSERT_TRUE(directshow::fake::waitUntil([&] { return writers_->finalizes->load() == 1; }));
  EXPECT_EQ(writers_->seen().size(), before + 1) << "the hung frame, nothing after";
  auto v = directshow::fake::probe(path, "v");
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["nb_read_frames"], std::to_string(before + 1));
  expectClean(path);
}

// The copies keep their slots whatever the encode does: while the first frame's write
// is held (a slow first encode), the next frames are copied on time and queued, so the
// file has no hole after its first frame; once the queue is full, a slot's frame is
// dropped without a copy, and the frames written still follow each other by whole slots.
TEST_F(ScreenRecordTest, ASlowEncodeNeverDelaysTheCopies) {
  class CountingSource : public test::PatternFrameSource {
   public:
    explicit CountingSource(std::shared_ptr<std::atomic<int>> copies) : copies_(std::move(copies)) {}
    bool copy(uint8_t* pixels) override {
      ++*copies_;
      return test::PatternFrameSource::copy(pixels);
    }

   private:
    std::shared_ptr<std::atomic<int>> copies_;
  };
  auto copies = std::make_shared<std::atomic<int>>(0);
  const std::wstring path = file(L"slowfirst.mp4");
  ScreenRecordParts p = parts();
  p.frames = [copies](DWORD) { return std::make_unique<CountingSource>(copies); };
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  writers_->videoGate->close();
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(writers_->videoGate->waitEntered()) << "the first frame's write";
  ASSERT_TRUE(clock_->waitIdle());
  const int queue = static_cast<int>(CScreenRecord::kVideoQueueFrames);
  clock_->allow(queue);
  ASSERT_TRUE(clock_->waitIdle()) << "the copies went on while the first write was held";
  EXPECT_EQ(copies->load(), 1 + queue);
  EXPECT_EQ(rec.framesQueued(), static_cast<uint32_t>(1 + queue));
  clock_->allow(3);  // the queue is full: three slots pass without a copy
  ASSERT_TRUE(clock_->waitIdle());
  EXPECT_EQ(copies->load(), 1 + queue);
  writers_->videoGate->open();
  ASSERT_TRUE(written(rec));
  clock_->allow(2);
  ASSERT_TRUE(clock_->waitIdle());
  ASSERT_TRUE(written(rec));
  clock_->open();
  rec.Stop();
  EXPECT_EQ(rec.captureWork().queueFull, 3u);

  const auto seen = writers_->seen();
  ASSERT_EQ(seen.size(), static_cast<size_t>(1 + queue + 2));
  for (size_t i = 0; i < seen.size(); ++i) {
    const size_t slot = i <= static_cast<size_t>(queue) ? i : i + 3;
    EXPECT_EQ(seen[i].time, static_cast<LONGLONG>((slot * 10'000'000 + 29) / 30)) << i;
  }
  auto v = directshow::fake::probe(path, "v", "stream=nb_read_frames,r_frame_rate");
  EXPECT_EQ(v["nb_read_frames"], std::to_string(seen.size()));
  EXPECT_EQ(v["r_frame_rate"], "30/1");
  expectClean(path);
}

// Copies that take part of their slot, unevenly (as GDI's do), or more than a slot: each
// frame still carries the start of the slot its copy began in, so the frames follow each
// other by whole slots, ffprobe reads 30 frames a second and ffmpeg takes the file without
// a word; a slot a copy ran past is a dropped frame, counted.
TEST_F(ScreenRecordTest, FrameTimesIgnoreWhatTheCopyCosts) {
  class SlowCopySource : public test::PatternFrameSource {
   public:
    explicit SlowCopySource(std::shared_ptr<ScriptedClock> clock) : clock_(std::move(clock)) {}
    bool copy(uint8_t* pixels) override {
      // 25 ms, 2 ms, 31 ms, 12 ms, then one of 80 ms: past the next slot.
      static constexpr int64_t kCosts[] = {250'000, 20'000, 310'000, 120'000, 800'000};
      clock_->advance(kCosts[copies_++ % 5]);
      return test::PatternFrameSource::copy(pixels);
    }

   private:
    std::shared_ptr<ScriptedClock> clock_;
    int copies_ = 0;
  };
  const std::wstring path = file(L"slowcopy.mp4");
  ScreenRecordParts p = parts();
  auto clock = clock_;
  p.frames = [clock](DWORD) { return std::make_unique<SlowCopySource>(clock); };
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  ASSERT_TRUE(clock_->waitIdle());
  frames(rec, 59);
  const uint32_t taken = rec.framesQueued();
  clock_->open();
  rec.Stop();
  const auto seen = writers_->seen();
  ASSERT_GE(seen.size(), static_cast<size_t>(taken));
  for (size_t i = 0; i < seen.size(); ++i) {
    const uint64_t ticks = static_cast<uint64_t>(seen[i].time) * 9 / 1000;  // the file's 90 kHz
    EXPECT_EQ(ticks % 3000, 0u) << i;
    if (i > 0) {
      EXPECT_GE(seen[i].time - seen[i - 1].time, 333'333) << i;
    }
  }
  EXPECT_GT(rec.captureWork().slotsMissed, 0u) << "the 80 ms copies ran past a slot";
  auto v = directshow::fake::probe(path, "v", "stream=nb_read_frames,r_frame_rate");
  EXPECT_EQ(v["nb_read_frames"], std::to_string(seen.size()));
  EXPECT_EQ(v["r_frame_rate"], "30/1");
  expectClean(path);
}

// Figures, printed, not asserted (speed goals belong in benchmarks): the capture thread's
// own work on a 1080p frame apart from the copy, the writer thread's write with the
// encode, the processor time of one recorded second, the start, and the working set as
// the recording goes on; then, on the real clock with three busy threads beside it, how
// many of the offered 720p frames the recording keeps.
TEST_F(ScreenRecordTest, CaptureThreadFiguresApartFromTheEncode) {
  const auto cpuSeconds = [] {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto value = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(value(kernel) + value(user)) / 1e7;
  };
  const auto workingSetMb = [] {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return static_cast<double>(counters.WorkingSetSize) / (1 << 20);
  };
  {
    const std::wstring path = file(L"figures.mp4");
    auto rec = recorder();
    const ULONGLONG startAt = GetTickCount64();
    ASSERT_EQ(rec->StartSW(1920, 1080, path.c_str(), {0, 0, 1920, 1080}), S_OK);
    const ULONGLONG startMs = GetTickCount64() - startAt;
    ASSERT_TRUE(clock_->waitIdle());
    frames(*rec, 1);
    const double cpuBefore = cpuSeconds();
    frames(*rec, 30);
    const double cpuSecond = cpuSeconds() - cpuBefore;
    const double setAt1 = workingSetMb();
    frames(*rec, 60);
    const double setAt3 = workingSetMb();
    clock_->open();
    rec->Stop();
    const CScreenRecord::CaptureWork& work = rec->captureWork();
    ASSERT_GT(work.frames, 0u);
    const double ms = 1000.0 / static_cast<double>(work.frequency);
    ASSERT_GT(work.writes, 0u);
    printf("1080p, %u frames: copy (pattern) %.2f ms, own work %.2f ms (most %.2f; buffer %.2f, rows %.2f); "
           "writer thread: write with encode %.2f ms a frame (most %.2f)\n",
           work.frames, work.copyTicks * ms / work.frames, work.ownTicks * ms / work.frames, work.ownMaxTicks * ms,
           work.bufferTicks * ms / work.frames, work.rowTicks * ms / work.frames, work.writeTicks * ms / work.writes,
           work.writeMaxTicks * ms);
    printf("1080p: %.2f core-seconds per recorded second; start %llu ms; working set %.1f MB after 1 s, %.1f MB after 3 s\n",
           cpuSecond, startMs, setAt1, setAt3);
    expectClean(path);
  }
  {
    const std::wstring path = file(L"load.mp4");
    ScreenRecordParts p = parts();
    p.clock = nullptr;  // the performance counter
    CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    for (int i = 0; i < 3; ++i) {
      load.emplace_back([&] {
        volatile uint64_t x = 0;
        while (busy.load(std::memory_order_relaxed)) x = x + 1;
      });
    }
    ASSERT_EQ(rec.StartSW(1280, 720, path.c_str(), {0, 0, 1280, 720}), S_OK);
    const ULONGLONG began = GetTickCount64();
    Sleep(3000);  // the span is the figure's subject
    rec.Stop();
    const double seconds = static_cast<double>(GetTickCount64() - began) / 1000;
    busy = false;
    for (std::thread& t : load) t.join();
    const double offered = seconds * 30;
    printf("720p beside 3 busy threads: %u of %.0f offered frames kept (%.0f %%)\n", rec.framesWritten(), offered,
           100.0 * rec.framesWritten() / offered);
    EXPECT_GT(rec.framesWritten(), 0u);
    expectClean(path);
  }
}

// Under Wine no hardware encoder exists: the hardware start fails as the window expects
// and leaves nothing behind.
TEST_F(ScreenRecordTest, HardwareStartFindsNoEncoderUnderWine) {
  const std::wstring path = file(L"hw.mp4");
  ScreenRecordParts p = parts();
  p.findEncoderTransform = nullptr;  // the system's
  CScreenRecord rec(owner_.hwnd(), {2, 50}, p);
  EXPECT_EQ(rec.StartHW(320, 240, path.c_str(), {0, 0, 320, 240}), MF_E_TOPO_CODEC_NOT_FOUND);
  EXPECT_FALSE(rec.hasThread());
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(rec.stateWord(), 0u);
  EXPECT_EQ(writers_->creates, 0);
  // The software road still records after it, as the window then tries.
  ASSERT_EQ(rec.StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  Sleep(100);
  rec.Stop();
  EXPECT_TRUE(exists(path));
  expectClean(path);
}

}  // namespace
}  // namespace quillora::record

namespace quillora::record {
namespace {

class HardwareRoadTest : public ScreenRecordTest {
 protected:
  std::unique_ptr<CScreenRecord> hardware(test::FakeAsyncEncoder* encoder, int selectedAudio = 2) {
    ScreenRecordParts p = parts();
    p.findEncoderTransform = [encoder](IMFTransform** found) {
      encoder->AddRef();
      *found = encoder;
      return S_OK;
    };
    return std::make_unique<CScreenRecord>(owner_.hwnd(), ScreenRecordSettings{selectedAudio, 50}, p);
  }
  static int count(const std::vector<MFT_MESSAGE_TYPE>& messages, MFT_MESSAGE_TYPE type) {
    return static_cast<int>(std::count(messages.begin(), messages.end(), type));
  }
};

// The asynchronous encoder's events drive the loop: both inputs asked for at the start are
// served on one wake, every output goes to the writer, a format change sets the output
// type again, a drain while paused is ignored, and the stop's drain ends the thread.
TEST_F(HardwareRoadTest, EventsDriveTheEncoder) {
  const std::wstring path = file(L"hw.mp4");
  auto* encoder = new test::FakeAsyncEncoder;
  encoder->streamChangeOnce = true;
  auto rec = hardware(encoder);
  ASSERT_EQ(rec->StartHW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  EXPECT_TRUE(rec->isAsync());
  EXPECT_TRUE(encoder->unlocked());
  EXPECT_EQ(rec->stateWord(), 0x40000000u);
  auto messages = encoder->messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], MFT_MESSAGE_COMMAND_FLUSH);
  EXPECT_EQ(messages[1], MFT_MESSAGE_NOTIFY_BEGIN_STREAMING);
  EXPECT_EQ(messages.back(), MFT_MESSAGE_NOTIFY_START_OF_STREAM);

  // Two inputs pending at once: the first is fed at once, the second waits for its slot.
  ASSERT_TRUE(clock_->waitIdle());
  EXPECT_EQ(encoder->inputs(), 1);
  frames(*rec, 9);
  EXPECT_EQ(encoder->inputs(), 10);
  EXPECT_GE(encoder->outputs(), 8);
  EXPECT_EQ(encoder->outputTypesSet(), 2) << "set again after the format change";
  const auto seen = writers_->seen();
  ASSERT_GE(seen.size(), 8u);
  EXPECT_TRUE(seen[0].discontinuity);
  EXPECT_FALSE(seen[1].discontinuity);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i].time, seen[i - 1].time);

  rec->pause();
  EXPECT_EQ(rec->stateWord() & 0xC0000000, 0xC0000000u);
  clock_->open();
  encoder->raise(METransformDrainComplete);
  Sleep(300);  // the loop must stay: nothing to wait for but its staying
  EXPECT_EQ(count(encoder->messages(), MFT_MESSAGE_NOTIFY_END_OF_STREAM), 0) << "a drain while paused is ignored";
  const int pausedInputs = encoder->inputs();
  Sleep(200);
  EXPECT_EQ(encoder->inputs(), pausedInputs) << "nothing fed while paused";

  rec->resume();
  EXPECT_EQ(encoder->messages().back(), MFT_MESSAGE_NOTIFY_START_OF_STREAM);
  rec->Stop();
  messages = encoder->messages();
  EXPECT_EQ(count(messages, MFT_MESSAGE_COMMAND_DRAIN), 1);
  EXPECT_EQ(count(messages, MFT_MESSAGE_NOTIFY_END_OF_STREAM), 1);
  EXPECT_EQ(count(messages, MFT_MESSAGE_NOTIFY_END_STREAMING), 1);
  EXPECT_TRUE(encoder->shutDown());
  EXPECT_EQ(rec->stateWord(), 0u);
  EXPECT_FALSE(rec->hasThread());
  EXPECT_TRUE(exists(path));
  expectClean(path);
  encoder->Release();
}

// An encoder that never completes its drain holds the stop for a bounded time only.
TEST_F(HardwareRoadTest, StopIsBoundedWhenTheDrainNeverCompletes) {
  const std::wstring path = file(L"nodrain.mp4");
  auto* encoder = new test::FakeAsyncEncoder;
  encoder->drainCompletes = false;
  auto rec = hardware(encoder);
  ASSERT_EQ(rec->StartHW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  ASSERT_TRUE(directshow::fake::waitUntil([&] { return rec->framesWritten() >= 3; }));
  const ULONGLONG before = GetTickCount64();
  rec->Stop();
  const ULONGLONG took = GetTickCount64() - before;
  EXPECT_LT(took, 2 * CScreenRecord::kStopWaitMs);
  EXPECT_FALSE(rec->hasThread());
  EXPECT_TRUE(encoder->shutDown());
  expectClean(path);
  encoder->Release();
}

// The hardware road's sound: the captured packets are encoded to AAC beside the capture
// and the writer takes the frames as they are; the track starts where the sound started and
// lasts as long as it did.
TEST_F(HardwareRoadTest, SoundIsEncodedBesideTheCapture) {
  const std::wstring path = file(L"hwsound.mp4");
  auto* encoder = new test::FakeAsyncEncoder;
  auto rec = hardware(encoder, 1);
  ASSERT_EQ(rec->StartHW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  EXPECT_EQ(audioLog_->stream, 1);
  ASSERT_NE(audioLog_->receiver, nullptr);
  ASSERT_TRUE(clock_->waitIdle());
  for (int i = 0; i < 100; ++i) test::deliverTone(audioLog_->receiver, audioLog_->stream, 1'200'000 + LONGLONG{i} * 100'000);
  frames(*rec, 5);
  clock_->open();
  rec->Stop();
  encoder->Release();

  const auto sound = writers_->seen(1);
  ASSERT_FALSE(sound.empty());
  for (size_t i = 1; i < sound.size(); ++i) EXPECT_GT(sound[i].time, sound[i - 1].time) << i;
  auto a = directshow::fake::probe(path, "a", "stream=codec_name,sample_rate,channels,start_time,duration");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  EXPECT_NEAR(std::atof(a["start_time"].c_str()), 0.12, 0.001) << a["start_time"];
  // ffprobe's duration counts from time 0: the start, then the second of sound in whole
  // frames of 1024 samples.
  EXPECT_NEAR(std::atof(a["duration"].c_str()), 0.12 + 1.0, 0.03) << a["duration"];
  expectClean(path);
}

// The hardware road does not scale: a half-size output fails with RECORD_E_FORMAT, so the
// window falls back to the software road; nothing is left behind.
TEST_F(HardwareRoadTest, HalfSizeIsAFormatFailure) {
  const std::wstring path = file(L"half.mp4");
  auto* encoder = new test::FakeAsyncEncoder;
  auto rec = hardware(encoder);
  EXPECT_EQ(rec->StartHW(160, 120, path.c_str(), {0, 0, 320, 240}), RECORD_E_FORMAT);
  EXPECT_FALSE(rec->hasThread());
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(writers_->creates, 0);
  EXPECT_TRUE(encoder->shutDown());
  ASSERT_EQ(rec->StartSW(160, 120, path.c_str(), {0, 0, 320, 240}), S_OK);
  clock_->open();
  ASSERT_TRUE(directshow::fake::waitUntil([&] { return rec->framesQueued() >= 3; }));
  rec->Stop();
  EXPECT_EQ(directshow::fake::probe(path, "v")["width"], "160");
  expectClean(path);
  encoder->Release();
}

}  // namespace
}  // namespace quillora::record
