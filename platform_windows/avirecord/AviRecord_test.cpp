// The AVI road end to end in Wine's filter graph: the screen over a window of colour
// bars through Wine's real MS-RLE compressor into the own multiplexer and writer, with
// and without sound from a scripted device; the files are read by ffprobe and ffmpeg.
#include "platform_windows/avirecord/AviRecord.h"

#include <gtest/gtest.h>
#include <uuids.h>

#include <string>

#include "platform_windows/avirecord/FakeSoundCapture.h"
#include "platform_windows/avirecord/FilterLookup.h"
#include "platform_windows/avirecord/HalftonePalette.h"
#include "platform_windows/avirecord/ScreenSource.h"
#include "platform_windows/avirecord/SoundSource.h"
#include "platform_windows/avirecord/TestBars.h"
#include "platform_windows/avirecord/TestCompressor.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/AviMux.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/directshow/FileWriter.h"
#include "platform_windows/directshow/GraphState.h"

namespace quillora::record {
namespace {

using directshow::fake::probe;

// The file as tools read it: ffmpeg decodes every stream without a word.
void expectClean(const std::wstring& path) {
  EXPECT_EQ(directshow::fake::decodeErrors(path), "") << "ffmpeg -v error -i file -f null -";
}

constexpr const wchar_t* kMsRle = L"Wine MS-RLE video codec";
const std::vector<COLORREF> kBars = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                                     RGB(255, 0, 255),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 0, 0),
                                     RGB(200, 100, 30)};  // between the palette's colours

std::wstring tempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The first frame of the file as RGB, decoded by ffmpeg.
std::string firstFrameRgb(const std::wstring& path) {
  return directshow::fake::runOnLinux(
      "ffmpeg -v error -i '" + directshow::fake::unixPath(path) + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
      path + L".rgb");
}

// Each bar's middle against the colour it should have become, within tolerance levels.
void expectBars(const std::string& frame, int width, int height, bool halftone, int tolerance) {
  ASSERT_EQ(frame.size(), static_cast<size_t>(width) * height * 3);
  const int bars = static_cast<int>(kBars.size());
  for (int i = 0; i < bars; ++i) {
    const int x = width * (2 * i + 1) / (2 * bars);
    const auto* pixel = reinterpret_cast<const uint8_t*>(frame.data()) + (static_cast<size_t>(height / 2) * width + x) * 3;
    RGBQUAD want = {GetBValue(kBars[i]), GetGValue(kBars[i]), GetRValue(kBars[i]), 0};
    if (halftone) want = nearestHalftone(want.rgbRed, want.rgbGreen, want.rgbBlue);
    EXPECT_NEAR(pixel[0], want.rgbRed, tolerance) << "bar " << i;
    EXPECT_NEAR(pixel[1], want.rgbGreen, tolerance) << "bar " << i;
    EXPECT_NEAR(pixel[2], want.rgbBlue, tolerance) << "bar " << i;
  }
}

class AviRecordTest : public directshow::fake::ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    bars_ = std::make_unique<fake::BarsWindow>(RECT{40, 40, 200, 160}, kBars);
  }
  void TearDown() override {
    bars_.reset();
    ComTest::TearDown();
  }
  // Records for about ms milliseconds, pumping the test window's messages.
  static void recordFor(DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    MSG message;
    while (GetTickCount() < until) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(10);
    }
  }
  std::unique_ptr<fake::BarsWindow> bars_;
};

TEST_F(AviRecordTest, LooksUpCompressorsByExactName) {
  IBaseFilter* codec = nullptr;
  EXPECT_EQ(findFilterByFriendlyName(CLSID_VideoCompressorCategory, kMsRle, &codec), S_OK);
  ASSERT_NE(codec, nullptr);
  codec->Release();
  EXPECT_EQ(findFilterByFriendlyName(CLSID_VideoCompressorCategory, L"wine ms-rle video codec", &codec),
            kFilterNotFound);
  EXPECT_EQ(codec, nullptr);
  // Wine's audio compressor category is empty.
  EXPECT_EQ(findFilterByFriendlyName(CLSID_AudioCompressorCategory, L"PCM", &codec), kFilterNotFound);
}

// 8-bit frames through MS-RLE, at the rectangle's size and at half of it (stretched).
TEST_F(AviRecordTest, RecordsThroughMsRleAtTheOutputSize) {
  struct Row {
    SIZE output;
    const char* width;
    const char* height;
  };
  const Row rows[] = {{{0, 0}, "160", "120"}, {{80, 60}, "80", "60"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    const std::wstring path = tempFile(L"avirecord-msrle.avi");
    DeleteFileW(path.c_str());
    CAviRecord record(nullptr, 2);
    ASSERT_TRUE(record.start(path.c_str(), 40, 40, 160, 120, kMsRle, row.output)) << std::hex << record.lastResult();
    EXPECT_EQ(record.stateWord() & 0xFF000000u, CAviRecord::kRecording);
    recordFor(1500);
    EXPECT_FALSE(record.start(path.c_str(), 40, 40, 160, 120, kMsRle));  // one recording at a time
    EXPECT_EQ(record.stateWord() & 0xFF000000u, CAviRecord::kRecording);
    record.stop();
    EXPECT_EQ(record.stateWord(), 0u);

    auto video = probe(path, "v");
    EXPECT_EQ(video["codec_name"], "msrle");
    EXPECT_EQ(video["width"], row.width);
    EXPECT_EQ(video["height"], row.height);
    EXPECT_GT(std::atoi(video["nb_read_frames"].c_str()), 0);
    EXPECT_EQ(video["nb_streams"], "1");

    // The file's palette means what the frames' indices meant: each bar decodes to the
    // palette's nearest colour (a palette of zeros would make them all black). Wine's RLE
    // compressor takes black to the darkest grey: a few levels are allowed.
    expectBars(firstFrameRgb(path), std::atoi(row.width), std::atoi(row.height), true, 8);
    expectClean(path);
    DeleteFileW(path.c_str());
  }
}

// The uncompressed types through a compressor registered as a user's codec is.
TEST_F(AviRecordTest, RecordsEachUncompressedTypeThroughARegisteredCompressor) {
  struct Row {
    const char* what;
    GUID subtype;
    const char* pixelFormat;
    int tolerance;  // levels: 5-bit channels and 4:2:0 chroma lose some
  };
  const Row rows[] = {
      {"RGB32", MEDIASUBTYPE_RGB32, "bgra", 0},
      {"RGB24", MEDIASUBTYPE_RGB24, "bgr24", 0},
      {"RGB565", MEDIASUBTYPE_RGB565, "rgb565le", 8},
      {"RGB555", MEDIASUBTYPE_RGB555, "rgb555le", 8},
      {"I420", kSubtypeI420, "yuv420p", 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fake::TestCompressorRegistration compressor(row.subtype);
    ASSERT_EQ(compressor.result(), S_OK);
    const std::wstring path = tempFile(L"avirecord-raw.avi");
    DeleteFileW(path.c_str());
    CAviRecord record(nullptr, 2);
    ASSERT_TRUE(record.start(path.c_str(), 40, 40, 160, 120, fake::kTestCompressorName, SIZE{80, 60}))
        << std::hex << record.lastResult();
    recordFor(1000);
    record.stop();
    EXPECT_GT(fake::TestCompressorRegistration::framesPassed(), 0);
    auto video = probe(path, "v");
    EXPECT_EQ(video["codec_name"], "rawvideo");
    EXPECT_EQ(video["width"], "80");
    EXPECT_EQ(video["height"], "60");
    EXPECT_EQ(video["pix_fmt"], row.pixelFormat);
    expectBars(firstFrameRgb(path), 80, 60, false, row.tolerance + 4);
    expectClean(path);
    DeleteFileW(path.c_str());
  }
}

// A frame still in the compressor when the recording stops: the compressor is stopped
// only after it has left (Wine's MS-RLE compressor frees its tables on the stop, under
// the frame it compresses).
TEST_F(AviRecordTest, StopWaitsForTheFrameInTheCompressor) {
  fake::TestCompressorRegistration compressor(MEDIASUBTYPE_RGB32);
  ASSERT_EQ(compressor.result(), S_OK);
  const std::wstring path = tempFile(L"avirecord-held.avi");
  DeleteFileW(path.c_str());
  fake::TestCompressorRegistration::holdNextFrameUntilTheSourcePauses();
  CAviRecord record(nullptr, 2);
  ASSERT_TRUE(record.start(path.c_str(), 40, 40, 160, 120, fake::kTestCompressorName, SIZE{80, 60}))
      << std::hex << record.lastResult();
  ASSERT_TRUE(fake::TestCompressorRegistration::waitForTheHeldFrame(10000));
  record.stop();
  EXPECT_EQ(fake::TestCompressorRegistration::stopsDuringAFrame(), 0);
  expectClean(path);
  DeleteFileW(path.c_str());
}

// Both live sources in one graph that is paused and stopped without ever running: the
// stop comes through at once (neither source waits for a run that does not come).
TEST_F(AviRecordTest, GraphStoppedWhilePausedStopsBothSources) {
  fake::TestCompressorRegistration compressor(MEDIASUBTYPE_RGB32);
  ASSERT_EQ(compressor.result(), S_OK);
  const std::wstring path = tempFile(L"avirecord-paused.avi");
  DeleteFileW(path.c_str());
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  HRESULT made;
  CScreenSource* screen = CScreenSource::create(&made, nullptr, 40, 40, 160, 120);
  CDSSoundSource* sound = CDSSoundSource::create(&made, true, std::make_unique<fake::FakeSoundCapture>());
  IBaseFilter* codec = nullptr;
  ASSERT_EQ(findFilterByFriendlyName(CLSID_VideoCompressorCategory, fake::kTestCompressorName, &codec), S_OK);
  auto* mux = directshow::CAviMux::create();
  auto* writer = directshow::CFileWriter::create();
  ASSERT_EQ(writer->SetFileName(path.c_str(), nullptr), S_OK);
  graph->AddFilter(screen, L"ScreenSource");
  graph->AddFilter(sound, L"SoundSource");
  graph->AddFilter(codec, L"Codec");
  graph->AddFilter(mux, L"AviMux");
  graph->AddFilter(writer, L"Writer");
  auto connect = [&](IBaseFilter* from, IBaseFilter* to) {
    IPin* out = nullptr;
    IPin* in = nullptr;
    findUnconnectedPin(PINDIR_OUTPUT, from, &out);
    findUnconnectedPin(PINDIR_INPUT, to, &in);
    const HRESULT hr = out != nullptr && in != nullptr ? graph->Connect(out, in) : E_FAIL;
    if (out != nullptr) out->Release();
    if (in != nullptr) in->Release();
    return hr;
  };
  ASSERT_EQ(connect(screen, codec), S_OK);
  ASSERT_EQ(connect(codec, mux), S_OK);
  ASSERT_EQ(connect(sound, mux), S_OK);
  ASSERT_EQ(connect(mux, writer), S_OK);

  IMediaControl* control = nullptr;
  ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
  control->Pause();
  EXPECT_EQ(directshow::waitForGraphState(control, State_Paused), S_OK);
  recordFor(500);
  EXPECT_EQ(screen->pin()->framesDelivered(), 0u);
  const DWORD before = GetTickCount();
  EXPECT_EQ(directshow::stopGraph(control, 4000), S_OK);
  EXPECT_LT(GetTickCount() - before, 3000u);
  control->Release();
  graph->Release();
  for (IUnknown* filter : {static_cast<IUnknown*>(static_cast<IBaseFilter*>(screen)),
                           static_cast<IUnknown*>(static_cast<IBaseFilter*>(sound)), static_cast<IUnknown*>(codec),
                           static_cast<IUnknown*>(static_cast<IBaseFilter*>(mux)),
                           static_cast<IUnknown*>(static_cast<IBaseFilter*>(writer))}) {
    filter->Release();
  }
  DeleteFileW(path.c_str());
}

TEST_F(AviRecordTest, PausedGraphPushesNoFramesAndItsSecondsStandStill) {
  const std::wstring path = tempFile(L"avirecord-pause.avi");
  DeleteFileW(path.c_str());
  CAviRecord record(nullptr, 2);
  ASSERT_TRUE(record.start(path.c_str(), 40, 40, 160, 120, kMsRle));
  recordFor(1200);
  record.pause();
  const DWORD paused = record.stateWord();
  EXPECT_EQ(paused & 0xFF000000u, CAviRecord::kRecording | CAviRecord::kPaused);
  recordFor(200);  // a frame being taken as the pause came still counts
  const uint32_t frames = record.framesDelivered();
  recordFor(2500);
  EXPECT_EQ(record.framesDelivered(), frames);
  EXPECT_EQ(record.stateWord(), paused);
  record.resume();
  EXPECT_EQ(record.stateWord() & 0xFF000000u, CAviRecord::kRecording);
  recordFor(800);
  EXPECT_GT(record.framesDelivered(), frames);
  record.stop();
  EXPECT_EQ(record.stateWord(), 0u);
  // 30 frames a second of the time recorded, none of the pause.
  const int written = std::atoi(probe(path, "v")["nb_read_frames"].c_str());
  EXPECT_GT(written, 30 * 2 * 8 / 10);
  EXPECT_LT(written, 30 * 2 * 12 / 10 + 5);
  expectClean(path);
  DeleteFileW(path.c_str());
}

TEST_F(AviRecordTest, SoundFromTheDeviceAddsAPcmStream) {
  const std::wstring path = tempFile(L"avirecord-sound.avi");
  DeleteFileW(path.c_str());
  CAviRecord record(nullptr, 1);
  record.setSoundCaptureFactory([] { return std::make_unique<fake::FakeSoundCapture>(); });
  ASSERT_TRUE(record.start(path.c_str(), 40, 40, 160, 120, kMsRle)) << std::hex << record.lastResult();
  recordFor(1500);
  record.stop();
  auto sound = probe(path, "a");
  EXPECT_EQ(sound["codec_name"], "pcm_s16le");
  EXPECT_EQ(sound["sample_rate"], "48000");
  EXPECT_EQ(sound["channels"], "2");
  EXPECT_EQ(sound["nb_streams"], "2");
  expectClean(path);
  DeleteFileW(path.c_str());
}

TEST_F(AviRecordTest, FailedStartLeavesNoFileItMadeAndKeepsOneItDidNot) {
  struct Row {
    const char* what;
    const wchar_t* codec;
    int selectedAudio;
    HRESULT deviceStart;
    bool fileBefore;
    bool yuy2Compressor;  // the test compressor, taking only a type the screen never offers
  };
  const Row rows[] = {
      {"no such codec", L"No Such Codec", 2, S_OK, false, false},
      {"no such codec, file there", L"No Such Codec", 2, S_OK, true, false},
      {"codec name differs in case", L"wine ms-rle video codec", 2, S_OK, false, false},
      {"codec refusing every type", fake::kTestCompressorName, 2, S_OK, false, true},
      // Loopback refused by the device: the graph cannot run after the file was begun.
      {"device without loopback", kMsRle, 0, static_cast<HRESULT>(0x88890003), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<fake::TestCompressorRegistration> compressor;
    if (row.yuy2Compressor) compressor = std::make_unique<fake::TestCompressorRegistration>(MEDIASUBTYPE_YUY2);
    const std::wstring path = tempFile(L"avirecord-fail.avi");
    DeleteFileW(path.c_str());
    if (row.fileBefore) {
      HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(file, "keep", 4, &written, nullptr);
      CloseHandle(file);
    }
    CAviRecord record(nullptr, row.selectedAudio);
    const HRESULT deviceStart = row.deviceStart;
    record.setSoundCaptureFactory([deviceStart] {
      return std::make_unique<fake::FakeSoundCapture>(WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0},
                                                      deviceStart);
    });
    EXPECT_FALSE(record.start(path.c_str(), 40, 40, 160, 120, row.codec));
    EXPECT_TRUE(FAILED(record.lastResult()));
    if (row.yuy2Compressor) {
      EXPECT_NE(record.lastResult(), VFW_E_NOT_FOUND);  // found, then refused
    }
    EXPECT_EQ(record.stateWord(), 0u);
    EXPECT_EQ(exists(path), row.fileBefore);
    if (row.fileBefore) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
      EXPECT_EQ(data.nFileSizeLow, 4u);
    }
    DeleteFileW(path.c_str());
  }
}

}  // namespace
}  // namespace quillora::record
