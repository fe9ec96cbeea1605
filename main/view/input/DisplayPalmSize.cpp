#include "main/view/input/DisplayPalmSize.h"

namespace main {
namespace view {

std::wstring displayKeyFromDeviceId(const std::wstring& deviceId) {
  std::wstring key = deviceId;
  const size_t last = key.rfind(L'#');
  if (last != std::wstring::npos) key.resize(last);
  static const std::wstring kPrefix = L"\\\\?\\DISPLAY#";
  if (key.compare(0, kPrefix.size(), kPrefix) == 0) key.erase(0, kPrefix.size());
  for (wchar_t& ch : key) {
    if (ch == L'#') ch = L'\\';
  }
  return key;
}

int32_t displaySizeCm(const uint8_t* edid, size_t size) {
  // Bytes 21 and 22 must both be there; a shorter value is no EDID at all.
  if (edid == nullptr || size < 23) return 0;
  return (static_cast<int32_t>(edid[21]) + static_cast<int32_t>(edid[22])) / 2;
}

float palmSizeForDisplay(int32_t cm) {
  if (cm <= 0) cm = 90;
  if (cm < 48) cm = 48;
  return 300.0f / static_cast<float>(cm - 44);
}

}  // namespace view
}  // namespace main
