// The sound road on a real WASAPI device: Wine's ALSA driver over ALSA's null device
// (CTest runs this program with QUILLORA_WINE_SOUND=null, see cmake/wine-run). The device
// has a capture endpoint whose engine mixes 32-bit float; it records silence, faster than
// real time, and has no loopback.
#include <gtest/gtest.h>
#include <mmdeviceapi.h>

#include <cstdlib>
#include <string>

#include "platform_windows/avirecord/AviRecord.h"
#include "platform_windows/avirecord/SoundCapture.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/FfprobeSupport.h"

namespace quillora::record {
namespace {

using directshow::fake::probe;

constexpr HRESULT kWrongEndpointType = static_cast<HRESULT>(0x88890003);  // AUDCLNT_E_WRONG_ENDPOINT_TYPE

// GetTempPathW ends its result with a backslash, so the name is simply appended.
std::wstring tempFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Checks in SetUp that a sound driver and a default capture endpoint exist, so that a machine set
// up wrongly fails with a message about its setup and not deep inside a test.
class NullSoundDeviceTest : public directshow::fake::ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    IMMDeviceEnumerator* devices = nullptr;
    ASSERT_EQ(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                               reinterpret_cast<void**>(&devices)),
              S_OK)
        << "no sound driver: run under CTest, or with QUILLORA_WINE_SOUND=null set for cmake/wine-run";
    IMMDevice* microphone = nullptr;
    const HRESULT hr = devices->GetDefaultAudioEndpoint(eCapture, eConsole, &microphone);
    // Released before the assertion, which leaves the function when it fails.
    devices->Release();
    ASSERT_EQ(hr, S_OK) << "no capture endpoint: ALSA's default device is not the null device";
    microphone->Release();
  }
};

// Follows the order a capture needs: ask for the format, start, poll, read and release packets,
// stop. The device mixes float, so the 16-bit checks show that the capture asks for a converted
// format and does not pass on the mix format.
TEST_F(NullSoundDeviceTest, MicrophoneDeliversWholeSixteenBitFrames) {
  auto capture = makeWasapiCapture();
  WAVEFORMATEX format = {};
  ASSERT_EQ(capture->streamFormat(true, &format), S_OK);
  EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format.wBitsPerSample, 16);
  // Two bytes for each channel: stereo gives 4 bytes a frame, and at 48000 frames a second 192000
  // bytes a second.
  EXPECT_EQ(format.nBlockAlign, format.nChannels * 2);
  EXPECT_EQ(format.nAvgBytesPerSec, format.nSamplesPerSec * format.nBlockAlign);

  WAVEFORMATEX started = {};
  ASSERT_EQ(capture->start(true, &started), S_OK);
  // The format promised before the start must be the one delivered after it, as a stream described
  // from the first carries the data of the second.
  EXPECT_EQ(started.nSamplesPerSec, format.nSamplesPerSec);
  EXPECT_EQ(started.nChannels, format.nChannels);
  // A quarter second of polling as the capture thread does it.
  uint64_t frames = 0;
  const DWORD until = GetTickCount() + 250;
  while (GetTickCount() < until) {
    UINT32 next = 0;
    ASSERT_EQ(capture->nextPacketSize(&next), S_OK);
    // Drains every packet that is ready before sleeping. Each getBuffer is paired with a
    // releaseBuffer of the same count before the next size is asked.
    while (next != 0) {
      BYTE* data = nullptr;
      UINT32 count = 0;
      DWORD flags = 0;
      ASSERT_EQ(capture->getBuffer(&data, &count, &flags), S_OK);
      ASSERT_NE(data, nullptr);
      frames += count;
      ASSERT_EQ(capture->releaseBuffer(count), S_OK);
      ASSERT_EQ(capture->nextPacketSize(&next), S_OK);
    }
    Sleep(10);
  }
  EXPECT_GT(frames, 0u);
  capture->stop();
  capture->stop();  // twice is harmless
  UINT32 next = 0;
  // A stopped capture refuses to be polled and does not report an empty packet.
  EXPECT_EQ(capture->nextPacketSize(&next), E_UNEXPECTED);
}

// Records a short file for each sound choice and inspects it with outside tools. A row with a
// failing start checks only what the failure leaves behind; its null stream count is never read.
TEST_F(NullSoundDeviceTest, RecordingTakesTheDevicesSoundAsAPcmStream) {
  struct Row {
    const char* what;
    int selectedAudio;
    HRESULT start;
    const char* streams;
  };
  const Row rows[] = {
      {"microphone", 1, S_OK, "2"},
      {"no sound", 2, S_OK, "1"},
      // The null device has no loopback: the start fails and leaves no file.
      {"system sound", 0, kWrongEndpointType, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::wstring path = tempFile(L"nullsound.avi");
    // Removes what an earlier row or run left, or the check that a failed start leaves no file
    // would find the old one.
    DeleteFileW(path.c_str());
    CAviRecord record(nullptr, row.selectedAudio);
    const BOOL started = record.start(path.c_str(), 0, 0, 160, 120, L"Wine MS-RLE video codec");
    ASSERT_EQ(record.lastResult(), row.start) << std::hex << record.lastResult();
    if (FAILED(row.start)) {
      EXPECT_FALSE(started);
      EXPECT_EQ(record.stateWord(), 0u);
      EXPECT_FALSE(exists(path));
      continue;
    }
    ASSERT_TRUE(started);
    Sleep(1500);
    record.stop();
    EXPECT_EQ(probe(path, "v")["width"], "160");
    auto sound = probe(path, "a");
    // The count covers the whole file: the picture alone is 1, picture and microphone are 2.
    EXPECT_EQ(sound["nb_streams"], row.streams);
    if (row.selectedAudio == 1) {
      EXPECT_EQ(sound["codec_name"], "pcm_s16le");
      EXPECT_EQ(sound["sample_rate"], "48000");
      EXPECT_EQ(sound["channels"], "2");
      // Silence, decoded whole: the stream's bytes are sound, not left-over memory.
      const std::string pcm = directshow::fake::runOnLinux(
          "ffmpeg -v error -i '" + directshow::fake::unixPath(path) + "' -map 0:a -f s16le -", path + L".pcm");
      // 96000 bytes are half a second of 16-bit stereo at 48000, well under the 1.5 seconds
      // recorded, which leaves room for a slow start.
      EXPECT_GT(pcm.size(), 48000u * 4 / 2);
      // npos means that no byte other than zero was found.
      EXPECT_EQ(pcm.find_first_not_of('\0'), std::string::npos);
    }
    EXPECT_EQ(directshow::fake::decodeErrors(path), "");
    if (row.selectedAudio != 1) DeleteFileW(path.c_str());
  }
}

}  // namespace
}  // namespace quillora::record
