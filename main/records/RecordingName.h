// The recording clock and file names of the board: the state word counts on between the
// recorder's reports, and a new recording never takes the place of an older one.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <functional>
#include <string>

namespace main {

// The parts of the local time a recording's name may show.
struct RecordingTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

constexpr uint32_t kRecordingBit = 0x40000000;  // at or above: recording or paused
constexpr uint32_t kPausedBit = 0x80000000;

// The state word now, from the word stored at storedTick: 0 when not recording, the word
// itself while paused, else its seconds advanced by the whole seconds since.
uint32_t recordingStateNow(uint32_t stored, uint32_t storedTick, uint32_t now);

// The pattern's %Year% %Month% %Day% %Hour% %Minute% %Second% filled from time, with
// characters a file name cannot hold and ".." taken out; the default pattern's name
// when nothing is left.
std::wstring recordingFileStem(const std::wstring& pattern, const RecordingTime& time);
#ifdef _WIN32
inline std::wstring recordingFileStem(const std::wstring& pattern, const SYSTEMTIME& time) {
  return recordingFileStem(pattern, RecordingTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                                                  time.wSecond});
}
#endif

// folder (ending in a separator) + stem + ".mp4" when free, else the first free
// "stem (n).mp4" for n = 1 to 99; empty when all are taken.
std::wstring freeRecordingPath(const std::wstring& folder, const std::wstring& stem,
                               const std::function<bool(const std::wstring&)>& exists);

}  // namespace main
