// The AVI multiplexer and file writer in Wine's real filter graph, fed by fake push
// sources (YUY2 frames, PCM sound); each file is read back by the Linux side's ffprobe.
#include "platform_windows/directshow/AviMux.h"

#include <gtest/gtest.h>
#include <control.h>
#include <evcode.h>
#include <uuids.h>

#include <map>
#include <string>

#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/FakePcmSource.h"
#include "platform_windows/directshow/FakeYuy2Source.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/directshow/FileWriter.h"
#include "platform_windows/directshow/GraphState.h"

namespace quillora::directshow {
namespace {

using fake::FakePcmOptions;
using fake::FakePcmSource;
using fake::FakeSourceOptions;
using fake::FakeYuy2Source;
using fake::probe;

constexpr long kEventWaitMs = 30000;  // the machine is shared: generous

// Gives 0 for a missing file as well as for an empty one.
uint64_t fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// A file writer on a disk that fills up after limit bytes.
class FullDiskWriter : public CFileWriter {
 public:
  static FullDiskWriter* create(uint64_t limit) {
    auto* writer = new FullDiskWriter(limit);
    writer->AddRef();
    return writer;
  }
  bool writeAt(uint64_t offset, const void* data, uint32_t size) override {
    // Refuses a write that would cross the limit as a whole: with a limit of 500000, 6144 bytes at
    // 495000 would end at 501144, so none of them are written. The sum is taken in 64 bits.
    return offset + size <= limit_ && CFileWriter::writeAt(offset, data, size);
  }

 private:
  explicit FullDiskWriter(uint64_t limit) : limit_(limit) {}
  uint64_t limit_;
};

// Builds a graph around a multiplexer; each test adds the sources and the writer it needs. Every
// pointer holds one reference, which TearDown releases.
class AviMuxGraphTest : public fake::ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events_)), S_OK);
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id and the tick count keep test programs that run side by side off each other's
    // files.
    path_ = std::wstring(dir) + L"avimux_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
            std::to_wstring(GetTickCount()) + L".avi";
    mux_ = CAviMux::create();
    ASSERT_EQ(graph_->AddFilter(mux_, L"AviMux"), S_OK);
  }

  void TearDown() override {
    // Stopped before the releases and the deletion, so that the file is closed while its filters
    // still exist.
    if (control_ != nullptr) stopGraph(control_);
    IUnknown* objects[] = {events_,
                           control_,
                           graph_,
                           static_cast<IBaseFilter*>(video_),
                           static_cast<IBaseFilter*>(sound_),
                           static_cast<IBaseFilter*>(writer_),
                           static_cast<IBaseFilter*>(mux_)};
    for (IUnknown* object : objects) {
      if (object != nullptr) object->Release();
    }
    // Cleared because a test may call TearDown itself, and gtest calls it again at the end;
    // nothing is released twice.
    events_ = nullptr;
    control_ = nullptr;
    graph_ = nullptr;
    video_ = nullptr;
    sound_ = nullptr;
    writer_ = nullptr;
    mux_ = nullptr;
    DeleteFileW(path_.c_str());
    ComTest::TearDown();
  }

  // The writer (a plain one unless given) on path_, connected to the mux's output.
  void addWriter(CFileWriter* writer = nullptr) {
    // Takes over the reference of a writer passed in; TearDown releases it like a plain one.
    writer_ = writer != nullptr ? writer : CFileWriter::create();
    ASSERT_EQ(writer_->SetFileName(path_.c_str(), nullptr), S_OK);
    ASSERT_EQ(graph_->AddFilter(writer_, L"Writer"), S_OK);
    ASSERT_EQ(graph_->Connect(mux_->GetPin(2), writer_->GetPin(0)), S_OK);
  }
  void addVideo(const FakeSourceOptions& options) {
    video_ = FakeYuy2Source::create(options);
    ASSERT_EQ(graph_->AddFilter(video_, L"ScreenSource"), S_OK);
    ASSERT_EQ(graph_->Connect(video_->stream(), mux_->videoPin()), S_OK);
  }
  void addSound(const FakePcmOptions& options) {
    sound_ = FakePcmSource::create(options);
    ASSERT_EQ(graph_->AddFilter(sound_, L"SoundSource"), S_OK);
    // No "PCM" compressor between: the source's PCM goes to the mux as it is.
    ASSERT_EQ(graph_->Connect(sound_->stream(), mux_->soundPin()), S_OK);
  }
  // The first event among codes within the wait, or 0.
  long waitForEvent(std::initializer_list<long> codes) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(kEventWaitMs)) {
      long code = 0;
      LONG_PTR p1 = 0, p2 = 0;
      // Waits in slices of 100 ms, so the overall limit is looked at again even when no event
      // comes.
      if (events_->GetEvent(&code, &p1, &p2, 100) != S_OK) continue;
      // Freed before the comparison, since events not asked for carry parameters too and only the
      // code is used.
      events_->FreeEventParams(code, p1, p2);
      for (long wanted : codes) {
        if (code == wanted) return code;
      }
    }
    return 0;
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEvent* events_ = nullptr;
  CAviMux* mux_ = nullptr;
  CFileWriter* writer_ = nullptr;
  FakeYuy2Source* video_ = nullptr;
  FakePcmSource* sound_ = nullptr;
  std::wstring path_;
};

TEST_F(AviMuxGraphTest, StreamsToTheirEndGiveAFileFfprobeReads) {
  for (bool withSound : {true, false}) {
    SCOPED_TRACE(withSound ? "with sound" : "video only");
    // gtest has already run SetUp for the first pass, so that graph is taken down first. Each pass
    // then has a new graph, multiplexer and file.
    TearDown();
    SetUp();
    // The last value ends the stream after 45 frames, the count expected below.
    addVideo({64, 48, MEDIASUBTYPE_YUY2, 16, 0, 45});
    if (withSound) addSound({2, 8000, 30, false});
    addWriter();
    ASSERT_EQ(control_->Run(), S_OK);
    // The error event is awaited too, so a failed write shows at once instead of after the whole
    // wait.
    ASSERT_EQ(waitForEvent({EC_COMPLETE, EC_ERRORABORT}), EC_COMPLETE);
    ASSERT_EQ(stopGraph(control_), S_OK);
    // Still known after the stop, when the writer itself is gone.
    EXPECT_EQ(mux_->videoFrames(), 45u);
    EXPECT_FALSE(mux_->writeFailed());

    auto video = probe(path_, "v");
    EXPECT_EQ(video["nb_streams"], withSound ? "2" : "1");
    EXPECT_EQ(video["size"], std::to_string(fileSize(path_)));
    EXPECT_EQ(video["codec_name"], "rawvideo");
    EXPECT_EQ(video["pix_fmt"], "yuyv422");
    EXPECT_EQ(video["width"], "64");
    EXPECT_EQ(video["height"], "48");
    EXPECT_EQ(video["nb_read_frames"], "45");
    if (withSound) {
      auto sound = probe(path_, "a");
      EXPECT_EQ(sound["codec_name"], "pcm_s16le");
      EXPECT_EQ(sound["sample_rate"], "8000");
      EXPECT_EQ(sound["channels"], "2");
    }
    EXPECT_EQ(fake::decodeErrors(path_), "");
  }
}

TEST_F(AviMuxGraphTest, StopBeforeRunThenRunTwiceRewritesTheFile) {
  addVideo({64, 48, MEDIASUBTYPE_YUY2, 16, 0, 0});
  addWriter();
  // No file was started, so finished_ is still true and the stop has nothing to write or commit.
  EXPECT_EQ(control_->Stop(), S_OK);
  EXPECT_EQ(fileSize(path_), 0u);  // nothing written before a run

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(control_->Run(), S_OK);
    ASSERT_EQ(waitForGraphState(control_, State_Running), S_OK);
    // This source has no end of its own; waiting for ten frames makes sure each run has something
    // to write.
    ASSERT_TRUE(fake::waitUntil([&] { return mux_->videoFrames() >= 10; }));
    ASSERT_EQ(stopGraph(control_), S_OK);
    // Read after the stop, when the count is final. It starts from zero in each run, so a second
    // run that appended to the old file would not match.
    const uint64_t frames = mux_->videoFrames();
    EXPECT_EQ(probe(path_, "v")["nb_read_frames"], std::to_string(frames));
    EXPECT_EQ(fake::decodeErrors(path_), "");
  }
}

TEST_F(AviMuxGraphTest, RefusesWhatItCannotCarry) {
  // Added by hand, because addVideo and addSound would connect them at once.
  video_ = FakeYuy2Source::create({64, 48, MEDIASUBTYPE_YUY2, 16, 0, 0});
  sound_ = FakePcmSource::create({});
  ASSERT_EQ(graph_->AddFilter(video_, L"ScreenSource"), S_OK);
  ASSERT_EQ(graph_->AddFilter(sound_, L"SoundSource"), S_OK);
  // Each pin takes its own kind only.
  EXPECT_TRUE(FAILED(graph_->ConnectDirect(video_->stream(), mux_->soundPin(), nullptr)));
  // ConnectDirect rather than Connect, so the graph cannot put a converting filter in between.
  EXPECT_TRUE(FAILED(graph_->ConnectDirect(sound_->stream(), mux_->videoPin(), nullptr)));
  // Without video the mux has no file to write: the run fails and leaves no file.
  ASSERT_EQ(graph_->Connect(sound_->stream(), mux_->soundPin()), S_OK);
  addWriter();
  // The sound pin is connected, but startFile returns VFW_E_NOT_CONNECTED without video, before it
  // creates a sink or a writer.
  EXPECT_TRUE(FAILED(control_->Run()));
  stopGraph(control_);
  EXPECT_EQ(fileSize(path_), 0u);
}

TEST_F(AviMuxGraphTest, FullDiskStopsTheMuxAndCutsTheFileToAWholeSecond) {
  addVideo({64, 48, MEDIASUBTYPE_YUY2, 16, 0, 0});  // 6 KB frames, 30 a second
  // A frame is 64 * 48 * 2 = 6144 bytes, so a second takes 184320 and two take 368640. The third
  // would need 552960 bytes, over the limit of 500000.
  addWriter(FullDiskWriter::create(500000));
  ASSERT_EQ(control_->Run(), S_OK);
  // The source never ends by itself, so EC_COMPLETE here would mean that the full disk went
  // unnoticed.
  ASSERT_EQ(waitForEvent({EC_ERRORABORT, EC_COMPLETE}), EC_ERRORABORT);
  ASSERT_EQ(stopGraph(control_), S_OK);
  EXPECT_TRUE(mux_->writeFailed());
  // The file must stay readable after the failure: what was written before it gets its indexes and
  // is cut at a whole second.
  auto video = probe(path_, "v");
  EXPECT_EQ(video["nb_read_frames"], "60");  // two whole seconds fit
  EXPECT_EQ(video["size"], std::to_string(fileSize(path_)));
  EXPECT_EQ(fake::decodeErrors(path_), "");
}

TEST_F(AviMuxGraphTest, LiveSourceWaitingForTheRunStopsWhenPausedOnly) {
  addVideo({64, 48, MEDIASUBTYPE_YUY2, 16, 0, 0});
  // The last value makes the source live: it holds its sound back until the graph runs.
  addSound({2, 8000, 0, true});
  addWriter();
  ASSERT_EQ(control_->Pause(), S_OK);
  ASSERT_EQ(waitForGraphState(control_, State_Paused), S_OK);
  Sleep(100);  // the sound thread is waiting for the run now
  // Nothing may be delivered while the graph is only paused.
  EXPECT_EQ(sound_->stream()->delivered(), 0u);
  // The stop has to wake a thread that waits for a run that never comes; otherwise it would hang
  // here.
  EXPECT_EQ(stopGraph(control_), S_OK);
  EXPECT_FALSE(sound_->stream()->ThreadExists());
}

}  // namespace
}  // namespace quillora::directshow
