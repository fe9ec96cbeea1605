// The recorder's sound on a real WASAPI device: Wine's ALSA driver over ALSA's null
// device (CTest runs this program with QUILLORA_WINE_SOUND=null, see cmake/wine-run). Its
// capture endpoint mixes 32-bit float at 48 kHz and records silence faster than real
// time; its playback endpoint has no loopback. Times are not checked here: the scripted
// device of AudioCapture_test does that.
#include <gtest/gtest.h>

#include <string>

#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/mp4record/LocalEncoderRegistration.h"
#include "platform_windows/mp4record/Mp4SinkWriter.h"
#include "record/audio/AudioCapture.h"
#include "record/audio/AudioEncoder.h"
#include "record/audio/AudioInputType.h"
#include "record/audio/AudioTestSupport.h"

namespace quillora::record {
namespace {

using fake::Collector;
using fake::standardOutputOf;
using fake::waitUntil;

class NullAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET), S_OK);
  }
  void TearDown() override {
    MFShutdown();
    CoUninitialize();
  }
};

// The software road's receiver: each sample into the sink writer, on the capture thread.
class WriterReceiver final : public IAudioCaptureNotify {
 public:
  explicit WriterReceiver(IMFSinkWriter* writer) : writer_(writer) {}
  void onAudioSample(IMFSample* sample, int stream) override {
    if (SUCCEEDED(writer_->WriteSample(static_cast<DWORD>(stream), sample))) ++written;
  }
  std::atomic<int> written{0};

 private:
  IMFSinkWriter* writer_;
};

TEST_F(NullAudioDeviceTest, TheMicrophoneRecordsIntoTheMp4sSoundTrack) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"null-device.mp4";
  char utf8[MAX_PATH * 3];
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);

  // The software road's writer builds its AAC encoder through the registered factory.
  RecordClassFactory* factory = nullptr;
  ASSERT_EQ(registerAudioFactory(ownEncoderCatalog(), &factory), S_OK);
  CAudioCapture capture;
  Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8);
  WriterReceiver receiver(writer);
  ASSERT_TRUE(capture.init(&receiver, true));
  const WAVEFORMATEX* format = capture.captureFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(format->wBitsPerSample, 32);

  IMFMediaType* aac = nullptr;
  ASSERT_EQ(MFCreateMediaType(&aac), S_OK);
  aac->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  aac->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_AAC);
  aac->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, 48000);
  aac->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, 2);
  aac->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
  aac->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 24000);
  DWORD stream = 9;
  ASSERT_EQ(writer->AddStream(aac, &stream), S_OK);
  aac->Release();
  IMFMediaType* input = nullptr;
  ASSERT_EQ(captureInputType(format, &input), S_OK);
  GUID subtype = {};
  input->GetGUID(MF_MT_SUBTYPE, &subtype);
  EXPECT_TRUE(subtype == MFAudioFormat_Float);
  ASSERT_EQ(writer->SetInputMediaType(stream, input, nullptr), S_OK);
  input->Release();
  ASSERT_EQ(writer->BeginWriting(), S_OK);

  capture.setStreamIndex(static_cast<int>(stream));
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(waitUntil([&] { return receiver.written >= 50; }));
  capture.stop();
  EXPECT_EQ(writer->Finalize(), S_OK);
  writer->Release();
  unregisterFactory(factory);

  auto a = directshow::fake::probe(path, "a", "stream=codec_name,sample_rate,channels");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  EXPECT_EQ(directshow::fake::decodeErrors(path), "");
  DeleteFileW(path.c_str());
}

TEST_F(NullAudioDeviceTest, TheHardwareRoadsEncoderTakesTheRealStream) {
  Collector encoded;
  CAudioEncoder encoder;
  CAudioCapture capture;
  ASSERT_TRUE(capture.init(&encoder, true));
  ASSERT_EQ(encoder.init(capture.captureFormat(), &encoded), S_OK);
  ASSERT_TRUE(capture.start());
  ASSERT_TRUE(waitUntil([&] { return encoded.count() >= 20; }));
  // Paused and resumed on the real stream: a new capture thread, the stream goes on.
  capture.capture()->stop();
  const size_t paused = encoded.count();
  capture.resume();
  ASSERT_TRUE(waitUntil([&] { return encoded.count() > paused + 5; }));
  capture.stop();
  encoder.stop();
  for (const auto& f : encoded.samples()) {
    EXPECT_TRUE(f.duration == 213'333 || f.duration == 213'334);
  }
}

TEST_F(NullAudioDeviceTest, LoopbackIsRefusedByTheDeviceSoInitFails) {
  Collector into;
  CAudioCapture capture;
  bool ok = true;
  EXPECT_EQ(standardOutputOf([&] { ok = capture.init(&into, false); }),
            "Unable to get new capture client: 88890003.\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(capture.captureFormat(), nullptr);
}

}  // namespace
}  // namespace quillora::record
