// The MP4 writer with its real sound: WASAPI on Wine's ALSA driver over ALSA's null
// device, which has a microphone and no loopback. ffprobe reads the file.
#include <gtest/gtest.h>

#include <string>

#include "platform_windows/directshow/FfprobeSupport.h"
#include "record/screen/CScreenRecord.h"
#include "record/screen/ScreenRecordCodes.h"
#include "record/screen/ScreenRecordTestSupport.h"

namespace quillora::record {
namespace {

std::wstring tempFile(const wchar_t* name) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  return std::wstring(base) + L"screensound_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

std::unique_ptr<CScreenRecord> recorder(HWND owner, int selectedAudio) {
  ScreenRecordParts parts;
  parts.frames = [](DWORD) { return std::make_unique<test::PatternFrameSource>(); };
  ScreenRecordSettings settings;
  settings.selectedAudio = selectedAudio;
  return std::make_unique<CScreenRecord>(owner, settings, std::move(parts));
}

TEST(ScreenRecordSoundTest, MicrophoneGivesAnAacTrack) {
  test::OwnerWindow owner;
  const std::wstring path = tempFile(L"mic.mp4");
  auto rec = recorder(owner.hwnd(), 1);
  ASSERT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), S_OK);
  Sleep(1500);  // real time on both clocks: a second and a half of sound and pictures
  rec->Stop();
  auto a = directshow::fake::probe(path, "a");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  EXPECT_EQ(directshow::fake::probe(path, "v", "stream=codec_name")["codec_name"], "h264");
  EXPECT_EQ(directshow::fake::decodeErrors(path), "");
  DeleteFileW(path.c_str());
}

// No loopback on this driver: system sound cannot be recorded, and the start leaves no
// file behind.
TEST(ScreenRecordSoundTest, SystemSoundWithoutLoopbackFailsTheStart) {
  test::OwnerWindow owner;
  const std::wstring path = tempFile(L"loop.mp4");
  auto rec = recorder(owner.hwnd(), 0);
  EXPECT_EQ(rec->StartSW(320, 240, path.c_str(), {0, 0, 320, 240}), RECORD_E_AUDIO_NOT_FOUND);
  EXPECT_EQ(rec->stateWord(), 0u);
  EXPECT_FALSE(rec->hasThread());
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quillora::record
