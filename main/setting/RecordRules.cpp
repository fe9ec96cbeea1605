/*
 * Converts between the Record page's controls and the 32-bit words stored for them, and sizes the
 * level meter's bar. Each function works from its arguments and the header's constants alone.
 * Reading and writing are not symmetric: unpackResolution returns the fields as they stand, while
 * packResolution cuts the sizes to their limits.
 */
#include "main/setting/RecordRules.h"

namespace main::setting {

int qualityIndex(uint32_t value) {
  for (int i = 0; i < kQualityCount; ++i) {
    if (kQualityValues[i] == value) return i;
  }
  return -1;
}

OutputResolution unpackResolution(uint32_t word) {
  OutputResolution size;
  size.mode = static_cast<int>(word >> 28);
  size.width = (word >> 16) & 0xFFF;
  size.height = word & 0xFFFF;
  return size;
}

int shownResolutionMode(int mode) { return mode >= 0 && mode < kResolutionCount ? mode : 0; }

uint32_t packResolution(int selection, uint32_t width, uint32_t height) {
  // Without a selection the mode is full size, never the -1 of an empty list (which
  // would fill every mode bit).
  const uint32_t mode = selection >= 0 && selection < kResolutionCount ? static_cast<uint32_t>(selection) : 0;
  // Cut before shifting: 3840 is 0xF00 and fits the 12 width bits, while 5000 needs 13 and would
  // spill into the mode.
  if (width > kMaxWidth) width = kMaxWidth;
  if (height > kMaxHeight) height = kMaxHeight;
  return (mode << 28) | (width << 16) | height;
}

uint32_t sizeFromText(const wchar_t* text, uint32_t limit) {
  if (!text) return 0;
  uint32_t value = 0;
  for (const wchar_t* p = text; *p; ++p) {
    // A stray character anywhere voids the number, even after the limit was reached.
    if (*p < L'0' || *p > L'9') return 0;
    value = value * 10 + static_cast<uint32_t>(*p - L'0');
    if (value > limit) value = limit;  // also keeps a long text from overflowing
  }
  return value;
}

std::vector<uint32_t> soundItems(bool capture, bool render) {
  std::vector<uint32_t> items;
  if (capture) items.push_back(kRecordingSound);
  if (render) items.push_back(kPlaybackSound);
  items.push_back(kNoSound);
  return items;
}

int32_t meterBarWidth(int32_t innerWidth, float peak) {
  // The negated test also sends a NaN peak to 0.
  if (innerWidth <= 0 || !(peak > 0.0f)) return 0;
  if (peak > 1.0f) peak = 1.0f;
  const int32_t bar = static_cast<int32_t>(static_cast<float>(innerWidth) * peak - 1.5f);
  return bar < 0 ? 0 : bar;
}

}  // namespace main::setting
