// Makes a recording's file name from an arbitrary name pattern (a profile value) and
// time, as the board does when a recording starts. The input: six 16-bit big-endian
// time parts (year, month, day, hour, minute, second), a byte naming how many of the
// numbered names are taken, then the pattern's UTF-16 units (low byte first). The stem
// must be a bare file name (no separator, no character a name cannot hold, no "..", no
// dot or blank at either end, never empty) and the path one inside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "main/records/RecordingName.h"
#include "os/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  int parts[6];
  for (int i = 0; i < 6; ++i) parts[i] = data[2 * i] << 8 | data[2 * i + 1];
  const main::RecordingTime time{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
  const int taken = data[12];
  std::wstring pattern;
  for (size_t at = 13; at + 2 <= size; at += 2) pattern.push_back(static_cast<wchar_t>(data[at] | (data[at + 1] << 8)));

  const std::wstring stem = main::recordingFileStem(pattern, time);
  check(!stem.empty());
  for (const wchar_t c : stem) check(c >= 32 && !std::wcschr(L"\\/:*?\"<>|", c));
  check(stem.find(L"..") == std::wstring::npos);
  check(stem.front() != L'.' && stem.front() != L' ' && stem.back() != L'.' && stem.back() != L' ');

  // The plain name and the first taken - 1 numbered ones exist.
  const std::wstring folder = L"C:\\Recordings\\";
  int asked = 0;
  const std::wstring path = main::freeRecordingPath(folder, stem, [&](const std::wstring& name) {
    check(name.compare(0, folder.size(), folder) == 0);
    return ++asked <= taken;
  });
  if (taken >= 100) {
    check(path.empty());
  } else {
    check(path.compare(0, folder.size(), folder) == 0 && path.size() > folder.size() + 4);
    check(path.compare(path.size() - 4, 4, L".mp4") == 0);
    check(path.find(L'\\', folder.size()) == std::wstring::npos);
  }

  // The state word from two words of the input and a tick.
  const uint32_t stored = static_cast<uint32_t>(parts[0]) << 16 | static_cast<uint32_t>(parts[1]);
  const uint32_t word = main::recordingStateNow(stored, static_cast<uint32_t>(parts[2]), static_cast<uint32_t>(parts[3]));
  check(stored < main::kRecordingBit ? word == 0 : (word & 0xC0000000u) == (stored & 0xC0000000u));
  return 0;
}
