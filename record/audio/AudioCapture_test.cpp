// The recorder's sound over a scripted device: the stream's set-up and its failures (with
// their texts on the standard output), the capture's endpoint choice, sample times on the
// recording's time line (also after 51 hours of uptime), bad packets, pause and resume;
// then the hardware road's AAC encoder fed by the capture: a 44.1 kHz float source
// becomes 48 kHz AAC frames of 1024 samples, every one handed on, a gap in the packets
// becomes silence, and the file ffprobe reads starts the sound where it began.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/record/codec/AudioEncoder.h"
#include "platform/record/mp4/FragmentedMp4Writer.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/mp4record/Win32FileSystem.h"
#include "record/audio/AudioCapture.h"
#include "record/audio/AudioEncoder.h"
#include "record/audio/AudioErrors.h"
#include "record/audio/AudioInputType.h"
#include "record/audio/AudioTestSupport.h"
#include "record/audio/FakeAudioDevice.h"

namespace quillora::record {
namespace {

using fake::Collector;
using fake::FakeAudioDevice;
using fake::FakeEndpoints;
using fake::standardOutputOf;
using fake::waitUntil;

constexpr DWORD kEventCallback = 0x40000;  // AUDCLNT_STREAMFLAGS_EVENTCALLBACK
constexpr DWORD kNoPersist = 0x80000;      // AUDCLNT_STREAMFLAGS_NOPERSIST
constexpr DWORD kLoopback = 0x20000;       // AUDCLNT_STREAMFLAGS_LOOPBACK

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET), S_OK);
  }
  void TearDown() override {
    MFShutdown();
    CoUninitialize();
  }

  // A capture of the fake device, started with qpcStart = endpoints.now.
  std::unique_ptr<CAudioCapture> started(Collector& into, bool microphone = true) {
    auto capture = std::make_unique<CAudioCapture>(endpoints);
    EXPECT_TRUE(capture->init(&into, microphone));
    capture->setStreamIndex(1);
    EXPECT_TRUE(capture->start());
    return capture;
  }

  FakeAudioDevice device;
  std::shared_ptr<FakeEndpoints> endpoints = std::make_shared<FakeEndpoints>(device);
};

TEST_F(AudioTest, OpensTheDefaultEndpointOfTheChosenFlowEventDrivenAt20ms) {
  struct Case {
    bool microphone;
    EDataFlow flow;
    DWORD flags;
  };
  for (const Case c : {Case{false, eRender, kEventCallback | kNoPersist | kLoopback},
                       Case{true, eCapture, kEventCallback | kNoPersist}}) {
    SCOPED_TRACE(c.microphone ? "microphone" : "loopback");
    FakeAudioDevice fresh;
    auto ends = std::make_shared<FakeEndpoints>(fresh);
    Collector into;
    {
      CAudioCapture capture(ends);
      ASSERT_TRUE(capture.init(&into, c.microphone));
      EXPECT_EQ(fresh.defaultFlow, c.flow);
      EXPECT_EQ(fresh.defaultRole, eConsole);
      EXPECT_EQ(fresh.initializeMode, AUDCLNT_SHAREMODE_SHARED);
      EXPECT_EQ(fresh.initializeFlags, c.flags);
      EXPECT_EQ(c.flags, c.microphone ? 0xC0000u : 0xE0000u);
      EXPECT_EQ(fresh.initializeBuffer, 200000);
      EXPECT_EQ(fresh.masterVolume, 1.0f);
      ASSERT_NE(capture.captureFormat(), nullptr);
      EXPECT_EQ(capture.captureFormat()->nSamplesPerSec, 48000u);
    }
    // Every reference the capture took is given back.
    EXPECT_EQ(fresh.references(), 1);
  }
}

TEST_F(AudioTest, EachFailingSetUpStepFailsInitAndSaysWhy) {
  constexpr HRESULT kFail = E_FAIL;
  struct Case {
    const char* call;
    HRESULT result;
    const char* text;
  };
  const Case cases[] = {
      {"Activate", kFail, "Unable to activate audio client: 80004005.\n"},
      {"GetMixFormat", kFail, "Unable to get mix format on audio client: 80004005.\nFailed to load the mix format \n"},
      {"Initialize", static_cast<HRESULT>(0x88890008), "Unable to initialize audio client: 88890008.\n"},
      {"GetBufferSize", kFail, "Unable to get audio client buffer: 80004005. \n"},
      {"SetEventHandle", kFail, "Unable to set ready event: 80004005.\n"},
      {"GetService", static_cast<HRESULT>(0x88890003), "Unable to get new capture client: 88890003.\n"},
      {"enumerator", REGDB_E_CLASSNOTREG, "Unable to instantiate device enumerator: 80040154\n"},
      // Before the stream: nothing to say, and no stream is made.
      {"EnumAudioEndpoints", kFail, ""},
      {"no endpoint", S_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    FakeAudioDevice fresh;
    auto ends = std::make_shared<FakeEndpoints>(fresh);
    if (std::string(c.call) == "enumerator") {
      ends->failEnumeratorFrom = 2;  // the capture's own enumerator, after the endpoint's
    } else if (std::string(c.call) == "no endpoint") {
      fresh.hasDefaultEndpoint = false;
    } else {
      fresh.failures[c.call] = c.result;
    }
    Collector into;
    bool ok = true;
    std::unique_ptr<CAudioCapture> capture;
    EXPECT_EQ(standardOutputOf([&] {
                capture = std::make_unique<CAudioCapture>(ends);
                ok = capture->init(&into, true);
              }),
              c.text);
    EXPECT_FALSE(ok);
    EXPECT_EQ(capture->capture(), nullptr);
    EXPECT_FALSE(capture->start());
    capture.reset();
    EXPECT_EQ(fresh.references(), 1);
  }
}

TEST_F(AudioTest, MixFormatsTheResamplerCannotReadFailInit) {
  struct Case {
    const char* name;
    std::vector<BYTE> format;
    bool taken;
  };
  std::vector<BYTE> noChannels = fake::waveFormat(0xFFFE, 2, 48000, 32, 3);
  reinterpret_cast<WAVEFORMATEX*>(noChannels.data())->nChannels = 0;
  const Case cases[] = {
      {"MPEG layer 3 (tag 0x0055)", fake::waveFormat(0x0055, 2, 44100, 16), false},
      {"0 channels", noChannels, false},
      {"extensible of another sub-format", fake::waveFormat(0xFFFE, 2, 48000, 16, 0x55), false},
      {"7.1 float", fake::waveFormat(0xFFFE, 8, 48000, 32, 3), true},
      {"44.1 kHz float", fake::waveFormat(0xFFFE, 2, 44100, 32, 3), true},
      {"plain 16-bit PCM", fake::waveFormat(1, 2, 48000, 16), true},
      {"extensible 16-bit PCM", fake::waveFormat(0xFFFE, 2, 48000, 16, 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAudioDevice fresh;
    fresh.mixFormat = c.format;
    Collector into;
    CAudioCapture capture(std::make_shared<FakeEndpoints>(fresh));
    EXPECT_EQ(capture.init(&into, true), c.taken);
    // The software road's input type says float or PCM as the format does.
    IMFMediaType* type = nullptr;
    EXPECT_EQ(captureInputType(reinterpret_cast<const WAVEFORMATEX*>(c.format.data()), &type),
              c.taken ? S_OK : MF_E_INVALIDMEDIATYPE);
    if (type) {
      GUID subtype = {};
      type->GetGUID(MF_MT_SUBTYPE, &subtype);
      const auto* f = reinterpret_cast<const WAVEFORMATEX*>(c.format.data());
      EXPECT_TRUE(subtype == (f->wBitsPerSample == 16 ? MFAudioFormat_PCM : MFAudioFormat_Float));
      EXPECT_EQ(MFGetAttributeUINT32(type, MF_MT_AUDIO_BITS_PER_SAMPLE, 0), f->wBitsPerSample);
      EXPECT_EQ(MFGetAttributeUINT32(type, MF_MT_AUDIO_SAMPLES_PER_SECOND, 0), f->nSamplesPerSec);
      EXPECT_EQ(MFGetAttributeUINT32(type, MF_MT_AUDIO_NUM_CHANNELS, 0), f->nChannels);
      EXPECT_EQ(MFGetAttributeUINT32(type, MF_MT_AUDIO_BLOCK_ALIGNMENT, 0), f->nBlockAlign);
      type->Release();
    }
    // The encoder refuses the same formats.
    CAudioEncoder encoder;
    EXPECT_EQ(encoder.init(reinterpret_cast<const WAVEFORMATEX*>(c.format.data()), &into),
              c.taken ? S_OK : RECORD_E_AUDIO_NOT_FOUND);
  }
  CAudioEncoder encoder;
  Collector into;
  EXPECT_EQ(encoder.init(nullptr, &into), RECORD_E_AUDIO_NOT_FOUND);
}

TEST_F(AudioTest, PacketTimesComeFromTheirPositionsEvenAfter51HoursOfUptime) {
  struct Case {
    const char* name;
    uint64_t frequency;
    UINT64 position;    // 100-ns units
    uint64_t qpcStart;  // counter ticks
    LONGLONG time;
  };
  // 2 x 10^12 x 100 ns is 55.6 hours: position x frequency no longer fits 64 bits.
  const Case cases[] = {
      {"10 MHz counter", 10'000'000, 20'000'000, 15'000'000, 5'000'000},
      {"10 MHz after 55 hours", 10'000'000, 2'000'000'000'000, 2'000'000'000'000 - 1'000'000, 1'000'000},
      {"3.58 MHz after 55 hours", 3'579'545, 2'000'000'000'000, 715'909'000'000 - 3'579'545, 10'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAudioDevice fresh;
    auto ends = std::make_shared<FakeEndpoints>(fresh, c.frequency);
    ends->now = c.qpcStart;
    Collector into;
    CAudioCapture capture(ends);
    ASSERT_TRUE(capture.init(&into, true));
    capture.setStreamIndex(1);
    ASSERT_TRUE(capture.start());
    fresh.push(960, c.position);
    ASSERT_TRUE(waitUntil([&] { return into.count() == 1; }));
    const auto got = into.samples()[0];
    EXPECT_EQ(got.time, c.time);
    EXPECT_EQ(got.duration, 200000);  // 960 frames at 48 kHz
    EXPECT_EQ(got.stream, 1);
    EXPECT_EQ(got.bytes.size(), 960u * 8);
    capture.stop();
  }
}

TEST_F(AudioTest, BadPacketsAreHandledAsTheirFlagsSay) {
  Collector into;
  const uint64_t start = endpoints->now;
  auto capture = started(into);
  // Silent: the bytes are undefined, the sample holds zeros.
  fake::Packet silent;
  silent.frames = 480;
  silent.flags = AUDCLNT_BUFFERFLAGS_SILENT;
  silent.qpcPosition = start + 100'000;
  silent.bytes.assign(480 * 8, 0x5A);
  device.push(silent);
  // No position, or one the device marks as wrong: timed by the clock on arrival.
  endpoints->now = start + 2'000'000;
  device.push(480, 0);
  device.push(480, start + 123, AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR);
  // A discontinuity keeps its own time.
  device.push(480, start + 3'000'000, AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY);
  // Two seconds at once is handed on whole.
  device.push(96000, start + 4'000'000);
  ASSERT_TRUE(waitUntil([&] { return into.count() == 5; }));
  const auto got = into.samples();
  EXPECT_EQ(got[0].time, 100'000);
  EXPECT_EQ(got[0].bytes, std::vector<BYTE>(480 * 8, 0));
  EXPECT_EQ(got[1].time, 2'000'000);
  EXPECT_EQ(got[2].time, 2'000'000);
  EXPECT_EQ(got[3].time, 3'000'000);
  EXPECT_EQ(got[4].time, 4'000'000);
  EXPECT_EQ(got[4].bytes.size(), 96000u * 8);
  EXPECT_EQ(got[4].duration, 20'000'000);
  capture->stop();
}

TEST_F(AudioTest, APacketStartingBeforeTimeZeroLosesOnlyItsEarlyPart) {
  Collector into;
  const uint64_t start = endpoints->now;
  auto capture = started(into);
  device.push(960, start - 50'000);   // 5 ms before: 240 frames left out
  device.push(960, start - 300'000);  // wholly before
  device.push(960, start + 150'000);
  ASSERT_TRUE(waitUntil([&] { return device.released() == 3; }));
  capture->stop();
  const auto got = into.samples();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].time, 0);
  EXPECT_EQ(got[0].bytes.size(), 720u * 8);
  EXPECT_EQ(got[1].time, 150'000);
}

TEST_F(AudioTest, AFailingGetBufferLosesThePacketNotTheStream) {
  Collector into;
  device.failures["GetBuffer"] = E_FAIL;
  auto capture = started(into);
  // The device signals each packet: the one after a failed one is still taken.
  device.push(480, endpoints->now + 1);
  ASSERT_TRUE(waitUntil([&] { return device.released() == 1; }));
  device.push(480, endpoints->now + 2);
  ASSERT_TRUE(waitUntil([&] { return device.released() == 2; }));
  EXPECT_EQ(into.count(), 0u);
  capture->stop();
}

TEST_F(AudioTest, StartsAndStopsAnyNumberOfTimesEachStartANewThread) {
  Collector into;
  auto capture = started(into);
  for (int round = 0; round < 3; ++round) {
    device.push(480, endpoints->now + 10);
    ASSERT_TRUE(waitUntil([&] { return into.count() == static_cast<size_t>(round + 1); }));
    capture->capture()->stop();
    if (round < 2) capture->resume();
  }
  EXPECT_EQ(device.starts, 3);
  EXPECT_EQ(device.stops, 3);
  EXPECT_EQ(device.captureThreads().size(), 3u);
  // Stopped: a packet waits for the next start.
  device.push(480, endpoints->now + 10);
  Sleep(50);
  EXPECT_EQ(into.count(), 3u);
  capture->stop();
  capture->stop();  // a second stop does nothing more
  EXPECT_EQ(device.references(), 1);
}

TEST_F(AudioTest, PauseThenResumeGoesOnFromTheEndOfTheLastPacket) {
  Collector into;
  const uint64_t start = endpoints->now;
  auto capture = started(into);
  for (int i = 0; i < 5; ++i) device.push(960, start + i * 200'000);
  ASSERT_TRUE(waitUntil([&] { return into.count() == 5; }));
  capture->capture()->stop();  // the writer's pause
  EXPECT_EQ(device.resets, 1);  // what the stream held is not timed after the pause
  endpoints->now = start + 10 * 10'000'000ull + 1'000'000;  // 10 s later
  capture->resume();
  device.push(960, endpoints->now);
  device.push(960, endpoints->now + 200'000);
  ASSERT_TRUE(waitUntil([&] { return into.count() == 7; }));
  const auto got = into.samples();
  EXPECT_EQ(got[4].time, 800'000);
  EXPECT_EQ(got[5].time, got[4].time + got[4].duration);
  EXPECT_EQ(got[6].time, got[5].time + 200'000);
  capture->stop();
}

TEST_F(AudioTest, WithoutASoundDriverThereIsNoEndpoint) {
  // This program runs without Wine's sound driver.
  Collector into;
  CAudioCapture capture;
  EXPECT_FALSE(capture.init(&into, true));
  EXPECT_FALSE(capture.init(&into, false));
}

TEST_F(AudioTest, AFailedStreamStartFailsTheCaptureStartAndSaysWhy) {
  Collector into;
  device.failures["Start"] = E_FAIL;
  CAudioCapture capture(endpoints);
  ASSERT_TRUE(capture.init(&into, true));
  bool ok = true;
  EXPECT_EQ(standardOutputOf([&] { ok = capture.start(); }), "Unable to start capture client: 80004005.\n");
  EXPECT_FALSE(ok);
  EXPECT_EQ(capture.capture(), nullptr);
  EXPECT_EQ(device.references(), 1);
}

// The hardware road: the fake device at 44.1 kHz float through the capture into the AAC
// encoder. A tone packet of 20 ms.
void pushTone(FakeAudioDevice& device, uint64_t position, UINT32 frames, uint64_t& phase) {
  fake::Packet packet;
  packet.frames = frames;
  packet.qpcPosition = position;
  packet.bytes.resize(frames * 8);
  auto* values = reinterpret_cast<float*>(packet.bytes.data());
  for (UINT32 i = 0; i < frames; ++i, ++phase) {
    const float v = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * phase / 44100.0));
    values[2 * i] = v;
    values[2 * i + 1] = v;
  }
  device.push(std::move(packet));
}

class AudioEncoderTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    device.mixFormat = fake::waveFormat(0xFFFE, 2, 44100, 32, 3);
  }

  // Seconds of tone in 20 ms packets from `from` (100-ns units on the time line).
  void tone(uint64_t from, int packets) {
    for (int i = 0; i < packets; ++i) {
      pushTone(device, endpoints->now + from + static_cast<uint64_t>(i) * 200'000, 882, phase_);
    }
  }

  uint64_t phase_ = 0;
};

// The encoded frames as the sound track of an MP4 file in the temporary folder.
std::wstring writeSoundTrack(const std::vector<fake::Received>& frames, const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + name;
  Win32FileSystem files;
  mp4::FragmentedMp4Writer writer(files);
  mp4::AudioTrackFormat format;
  const auto asc = codec::AudioEncoder::audioSpecificConfig();
  format.audioSpecificConfig.assign(asc.begin(), asc.end());
  format.primingSamples = codec::AudioEncoder::kPrimingSamples;
  const int track = writer.addAudioTrack(format);
  char utf8[MAX_PATH * 3];
  WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
  EXPECT_TRUE(writer.open(utf8));
  for (const auto& f : frames) {
    EXPECT_EQ(writer.writeSample(track, f.time, f.bytes.data(), f.bytes.size(), true), mp4::WriteStatus::kWritten);
  }
  EXPECT_EQ(writer.finalize(), mp4::WriteStatus::kWritten);
  EXPECT_EQ(directshow::fake::decodeErrors(path), "") << "ffmpeg takes the track as it is";
  return path;
}

// Each encoded frame follows the one before without a gap or an overlap.
void expectContiguous(const std::vector<fake::Received>& frames) {
  for (size_t i = 1; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].time, frames[i - 1].time + frames[i - 1].duration) << "frame " << i;
  }
}

TEST_F(AudioEncoderTest, A441kHzFloatSourceBecomes48kHzAacFramesAllHandedOn) {
  Collector encoded;
  CAudioEncoder encoder;
  CAudioCapture capture(endpoints);
  ASSERT_TRUE(capture.init(&encoder, true));
  ASSERT_EQ(encoder.init(capture.captureFormat(), &encoded), S_OK);
  ASSERT_NE(encoder.outputType(), nullptr);
  capture.setStreamIndex(1);
  const uint64_t start = endpoints->now;
  ASSERT_TRUE(capture.start());
  // One second of tone, 120 ms after the time line began (the video's start).
  tone(1'200'000, 50);
  ASSERT_TRUE(waitUntil([&] { return device.released() == 50; }));
  capture.stop();
  encoder.stop();
  const auto frames = encoded.samples();
  // 48,000 samples: 46 whole frames and the partial one the stop hands on.
  ASSERT_EQ(frames.size(), 47u);
  EXPECT_EQ(frames[0].time, 1'200'000);
  EXPECT_EQ(frames[0].stream, 1);
  for (const auto& f : frames) {
    EXPECT_TRUE(f.duration == 213'333 || f.duration == 213'334) << f.duration;
    EXPECT_FALSE(f.bytes.empty());
  }
  expectContiguous(frames);
  (void)start;

  // The frames as an MP4's sound track: ffprobe reads AAC 48 kHz stereo from 0.12 s.
  const std::wstring path = writeSoundTrack(frames, L"audio-encoder.mp4");
  auto a = directshow::fake::probe(path, "a", "stream=codec_name,sample_rate,channels,start_time,nb_read_frames");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  EXPECT_EQ(a["start_time"], "0.120000");
  // The first frame holds only the encoder's priming, which the decoder drops whole.
  EXPECT_EQ(a["nb_read_frames"], "46");
  DeleteFileW(path.c_str());
}

TEST_F(AudioEncoderTest, AGapInThePacketsBecomesSilenceNotAShift) {
  Collector encoded;
  CAudioEncoder encoder;
  CAudioCapture capture(endpoints);
  ASSERT_TRUE(capture.init(&encoder, true));
  ASSERT_EQ(encoder.init(capture.captureFormat(), &encoded), S_OK);
  ASSERT_TRUE(capture.start());
  tone(0, 50);                 // 0 .. 1 s
  tone(12'000'000, 50);        // 1.2 .. 2.2 s: 200 ms with no packet between
  ASSERT_TRUE(waitUntil([&] { return device.released() == 100; }));
  capture.stop();
  encoder.stop();
  const auto frames = encoded.samples();
  ASSERT_FALSE(frames.empty());
  expectContiguous(frames);
  EXPECT_EQ(frames[0].time, 0);
  // 2.2 s of sound: the last frame ends at 2.2 s (within the one frame the stop fills).
  const LONGLONG end = frames.back().time + frames.back().duration;
  EXPECT_GE(end, 22'000'000);
  EXPECT_LT(end, 22'000'000 + 213'334);
}

TEST_F(AudioEncoderTest, ADeviceClockOnePercentFastStaysWithThePicture) {
  // The device gives 44,541 samples per counter second (1 % more than it says): counted
  // as they come, the sound would run 0.29 s late after 29 s. A 100 ms tone starts at
  // every whole second of the counter; ffmpeg finds where each starts in the file.
  constexpr double kDeviceRate = 44541;
  constexpr int kSeconds = 30;
  Collector encoded;
  CAudioEncoder encoder;
  CAudioCapture capture(endpoints);
  ASSERT_TRUE(capture.init(&encoder, true));
  ASSERT_EQ(encoder.init(capture.captureFormat(), &encoded), S_OK);
  ASSERT_TRUE(capture.start());
  const uint64_t start = endpoints->now;
  const int packets = static_cast<int>(kSeconds * kDeviceRate / 882);
  for (int p = 0; p < packets; ++p) {
    fake::Packet packet;
    packet.frames = 882;
    packet.qpcPosition = start + static_cast<uint64_t>(p * 882 / kDeviceRate * 1e7);
    packet.bytes.resize(882 * 8);
    auto* values = reinterpret_cast<float*>(packet.bytes.data());
    for (int i = 0; i < 882; ++i) {
      const double at = (p * 882 + i) / kDeviceRate;  // counter seconds
      const double v = at - std::floor(at) < 0.1 ? 0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * at) : 0.0;
      values[2 * i] = values[2 * i + 1] = static_cast<float>(v);
    }
    device.push(std::move(packet));
    // The device's own pace: a few packets ahead of the capture at most.
    if (p % 8 == 7) {
      ASSERT_TRUE(waitUntil([&] { return device.idle(); }));
    }
  }
  ASSERT_TRUE(waitUntil([&] { return device.released() == packets; }));
  capture.stop();
  encoder.stop();
  const auto frames = encoded.samples();
  expectContiguous(frames);
  const std::wstring path = writeSoundTrack(frames, L"audio-drift.mp4");
  const std::string text = directshow::fake::runOnLinux(
      "ffmpeg -v info -nostats -i '" + directshow::fake::unixPath(path) +
          "' -af silencedetect=noise=-30dB:duration=0.5 -f null -",
      path + L".onsets.txt");
  // "silence_end: 1.0213 | silence_duration: ..." at each tone's start.
  std::vector<double> onsets;
  for (size_t at = text.find("silence_end: "); at != std::string::npos; at = text.find("silence_end: ", at + 1)) {
    onsets.push_back(std::atof(text.c_str() + at + 13));
  }
  // The silence still running at the end is ended there too.
  if (!onsets.empty() && onsets.back() > kSeconds - 0.1) onsets.pop_back();
  ASSERT_EQ(onsets.size(), static_cast<size_t>(kSeconds - 1)) << text;
  for (size_t n = 0; n < onsets.size(); ++n) {
    EXPECT_NEAR(onsets[n], n + 1.0, 0.025) << "the tone of second " << n + 1;
  }
  DeleteFileW(path.c_str());
}

TEST_F(AudioEncoderTest, WithoutAnAacEncoderInitFailsWithNothingKept) {
  class EmptyCatalog final : public EncoderCatalog {
   public:
    HRESULT list(REFGUID, const MFT_REGISTER_TYPE_INFO&, IMFActivate*** activates, UINT32* count) override {
      *activates = nullptr;
      *count = 0;
      return S_OK;
    }
  };
  Collector encoded;
  CAudioEncoder encoder(std::make_shared<EmptyCatalog>());
  const auto format = fake::waveFormat(0xFFFE, 2, 44100, 32, 3);
  EXPECT_EQ(encoder.init(reinterpret_cast<const WAVEFORMATEX*>(format.data()), &encoded), MF_E_TOPO_CODEC_NOT_FOUND);
  EXPECT_EQ(encoder.outputType(), nullptr);
  // Samples after a failed init are dropped, and stop is harmless.
  encoder.stop();
  EXPECT_EQ(encoded.count(), 0u);
}

}  // namespace
}  // namespace quillora::record
