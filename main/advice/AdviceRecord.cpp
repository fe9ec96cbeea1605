/*
 * Decodes one record in bounds-checked steps: the length of the fields, then the text up to its
 * zero unit, and only then are the output's members written, so a refused record leaves the
 * caller's untouched.
 */
#include "main/advice/AdviceRecord.h"

namespace main {

namespace {

constexpr size_t kFieldBytes = 16;

uint32_t read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

bool readAdviceRecord(const uint8_t* data, size_t size, AdviceRecord& record, const char*& reason) {
  if (!data || size < kFieldBytes) {
    reason = "shorter than its fields";
    return false;
  }
  std::u16string text;
  bool ended = false;
  // Written as size - at because at never passes size; with 19 bytes one unit is read and the odd
  // last byte ends the loop.
  for (size_t at = kFieldBytes; size - at >= 2; at += 2) {
    const char16_t unit = static_cast<char16_t>(data[at] | data[at + 1] << 8);
    if (unit == 0) {
      ended = true;
      break;
    }
    text.push_back(unit);
  }
  if (!ended) {
    reason = "text without its end";
    return false;
  }
  record.first = static_cast<int32_t>(read32(data));
  record.second = static_cast<int32_t>(read32(data + 4));
  record.third = static_cast<int32_t>(read32(data + 8));
  record.key = read32(data + 12);
  record.text = std::move(text);
  return true;
}

}  // namespace main
