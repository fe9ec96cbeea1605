// The recording clock between the recorder's reports, and file names that never take
// the place of an older recording.
#include "main/records/RecordingName.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace main {
namespace {

TEST(RecordingNameTest, TheStateWordCountsOnOnlyWhileRecording) {
  struct Case {
    uint32_t stored, tick, now, expected;
  };
  const Case cases[] = {
      {0, 0, 50000, 0},                                  // not recording
      {0x3FFFFFFF, 0, 50000, 0},                         // below the recording bit
      {0x40000005, 1000, 4999, 0x40000008},              // three whole seconds on
      {0x40000005, 0xFFFFF000, 0x00001000, 0x4000000D},  // the tick count wrapped: 8192 ms
      {0x40FFFFFF, 0, 2000, 0x40000001},                 // seconds wrap inside 24 bits
      {0xC0000005, 0, 90000, 0xC0000005},                // paused: unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recordingStateNow(c.stored, c.tick, c.now), c.expected) << std::hex << c.stored << " " << c.now;
  }
}

TEST(RecordingNameTest, ThePatternIsFilledAndCannotLeaveItsFolder) {
  SYSTEMTIME time = {};
  time.wYear = 2026;
  time.wMonth = 3;
  time.wDay = 7;
  time.wHour = 9;
  time.wMinute = 5;
  time.wSecond = 1;
  struct Case {
    const wchar_t* pattern;
    const wchar_t* stem;
  };
  const Case cases[] = {
      {L"%Year%-%Month%-%Day% %Hour%.%Minute%", L"2026-03-07 09.05"},
      {L"rec %Second%%Second%", L"rec 0101"},
      {L"..\\..\\Windows\\%Year%", L"Windows2026"},
      {L"a/b:c*d?e\"f<g>h|i", L"abcdefghi"},
      {L"x...y", L"x.y"},
      {L"\\/:*?", L"2026-03-07 09.05"},  // nothing left: the default pattern
  };
  for (const Case& c : cases) EXPECT_EQ(recordingFileStem(c.pattern, time), c.stem) << c.pattern;
}

TEST(RecordingNameTest, ATakenNameGetsTheFirstFreeNumberAndNoneAfter99) {
  std::set<std::wstring> taken;
  const auto exists = [&](const std::wstring& path) { return taken.count(path) != 0; };
  EXPECT_EQ(freeRecordingPath(L"D:\\R\\", L"n", exists), L"D:\\R\\n.mp4");
  taken.insert(L"D:\\R\\n.mp4");
  EXPECT_EQ(freeRecordingPath(L"D:\\R\\", L"n", exists), L"D:\\R\\n (1).mp4");
  taken.insert(L"D:\\R\\n (1).mp4");
  taken.insert(L"D:\\R\\n (3).mp4");
  EXPECT_EQ(freeRecordingPath(L"D:\\R\\", L"n", exists), L"D:\\R\\n (2).mp4");
  for (int n = 1; n <= 99; ++n) taken.insert(L"D:\\R\\n (" + std::to_wstring(n) + L").mp4");
  EXPECT_EQ(freeRecordingPath(L"D:\\R\\", L"n", exists), L"");
}

}  // namespace
}  // namespace main
