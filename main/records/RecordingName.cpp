/*
 * Builds the name of a recording file and carries its clock forward between reports. A name
 * pattern goes through fill, which puts in the time, drops forbidden characters and trims the
 * ends; the stem that results is what freeRecordingPath extends to a full path. No state is kept
 * here: the time, the tick and the test for an existing file come from the caller.
 */
#include "main/records/RecordingName.h"

#include <cwchar>

namespace main {

namespace {

constexpr wchar_t kDefaultPattern[] = L"%Year%-%Month%-%Day% %Hour%.%Minute%";

void replaceAll(std::wstring& text, const std::wstring& token, const std::wstring& value) {
  // The search goes on behind the inserted value, so inserted text is not searched again and the
  // loop ends.
  for (size_t at = text.find(token); at != std::wstring::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

// width is a minimum filled with zeros: 7 at width 2 gives "07", while 2026 would keep its four
// digits. Sixteen units hold any 32-bit int with its sign and the end.
std::wstring digits(int value, int width) {
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"%0*d", width, value);
  return buffer;
}

std::wstring fill(const std::wstring& pattern, const RecordingTime& time) {
  std::wstring name = pattern;
  replaceAll(name, L"%Year%", digits(time.year, 4));
  replaceAll(name, L"%Month%", digits(time.month, 2));
  replaceAll(name, L"%Day%", digits(time.day, 2));
  replaceAll(name, L"%Hour%", digits(time.hour, 2));
  replaceAll(name, L"%Minute%", digits(time.minute, 2));
  replaceAll(name, L"%Second%", digits(time.second, 2));
  std::wstring clean;
  for (const wchar_t c : name) {
    if (c >= 32 && !std::wcschr(L"\\/:*?\"<>|", c)) clean += c;
  }
  // Runs after the character filter, since dropping a character can bring two dots together: ".:."
  // becomes "..". One dot goes per pass, and the search starts over until no pair is left.
  for (size_t at = clean.find(L".."); at != std::wstring::npos; at = clean.find(L"..")) clean.erase(at, 1);
  while (!clean.empty() && (clean.back() == L'.' || clean.back() == L' ')) clean.pop_back();
  while (!clean.empty() && (clean.front() == L' ' || clean.front() == L'.')) clean.erase(0, 1);
  return clean;
}

}  // namespace

uint32_t recordingStateNow(uint32_t stored, uint32_t storedTick, uint32_t now) {
  if (stored < kRecordingBit) return 0;
  if (stored & kPausedBit) return stored;
  // The unsigned difference stays right when the tick count wraps. The mask keeps an overflow of
  // the 24-bit seconds out of the two state bits, which come from the stored word.
  return ((stored + (now - storedTick) / 1000) & 0x00FFFFFFu) | (stored & 0xC0000000u);
}

std::wstring recordingFileStem(const std::wstring& pattern, const RecordingTime& time) {
  std::wstring name = fill(pattern, time);
  return name.empty() ? fill(kDefaultPattern, time) : name;
}

std::wstring freeRecordingPath(const std::wstring& folder, const std::wstring& stem,
                               const std::function<bool(const std::wstring&)>& exists) {
  const std::wstring first = folder + stem + L".mp4";
  if (!exists(first)) return first;
  for (int n = 1; n <= 99; ++n) {
    const std::wstring numbered = folder + stem + L" (" + std::to_wstring(n) + L").mp4";
    if (!exists(numbered)) return numbered;
  }
  return std::wstring();
}

}  // namespace main
