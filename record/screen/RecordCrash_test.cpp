// A recording whose process is killed keeps what it wrote: the test starts itself as a
// child that records the screen through the product's GDI copy, kills it 3.5 s in, and
// ffprobe reads the file up to its last whole fragment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform_windows/directshow/FfprobeSupport.h"
#include "record/screen/CScreenRecord.h"
#include "record/screen/ScreenRecordTestSupport.h"

namespace quillora::record {
namespace {

constexpr wchar_t kFileVariable[] = L"QUILLORA_CRASH_RECORDING";
constexpr wchar_t kStartedEvent[] = L"QuilloraCrashRecordingStarted";

// The child: records until it is killed.
TEST(RecordCrashTest, DISABLED_ChildRecordsUntilKilled) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_NE(GetEnvironmentVariableW(kFileVariable, path, MAX_PATH), 0u);
  test::OwnerWindow owner;
  CScreenRecord rec(owner.hwnd(), {2, 50});
  ASSERT_EQ(rec.StartSW(640, 360, path, {0, 0, 640, 360}), S_OK);
  HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, kStartedEvent);
  ASSERT_NE(started, nullptr);
  SetEvent(started);
  CloseHandle(started);
  Sleep(60000);  // killed long before
}

TEST(RecordCrashTest, KilledRecordingPlaysToItsLastFragment) {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring path = std::wstring(base) + L"crash_" + std::to_wstring(GetCurrentProcessId()) + L".mp4";
  SetEnvironmentVariableW(kFileVariable, path.c_str());
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, kStartedEvent);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + self +
                         L"\" --gtest_also_run_disabled_tests --gtest_filter=RecordCrashTest.DISABLED_ChildRecordsUntilKilled";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0) << "the child did not start recording";
  Sleep(3500);  // the recorded span is what the test is about
  TerminateProcess(child.hProcess, 9);
  WaitForSingleObject(child.hProcess, 10000);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CloseHandle(started);

  // The span that plays is read from the last packet's time (the map keeps the last of
  // the packets' lines): under Wine the GDI copy may miss slots.
  auto v = directshow::fake::probe(path, "v", "stream=codec_name,nb_read_frames:packet=pts_time");
  const int frames = std::atoi(v["nb_read_frames"].c_str());
  const double plays = std::atof(v["pts_time"].c_str());
  printf("killed 3.5 s in: %d frames play, to %.2f s; %.2f s lost\n", frames, plays, 3.5 - plays);
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_GE(plays, 2.0) << "at least 2 s play";
  EXPECT_GE(frames, 2);
  EXPECT_EQ(directshow::fake::decodeErrors(path), "") << "the cut file as ffmpeg reads it";
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace quillora::record
