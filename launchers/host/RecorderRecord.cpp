/*
 * Turns the recorder record's raw bytes into four signed edges and a path, working on a private
 * copy so that both come from the same bytes.
 */
#include "launchers/host/RecorderRecord.h"

#include <cstring>

namespace host {

RecorderArguments readRecorderArguments(const uint8_t* record) {
  // Another process may write the memory meanwhile: one copy is read.
  uint8_t bytes[kRecorderRecordSize];
  std::memcpy(bytes, record, sizeof bytes);
  RecorderArguments out;
  for (int i = 0; i < 4; ++i) std::memcpy(&out.edges[i], bytes + state::kRecorderLeft + 2 * i, sizeof out.edges[i]);
  // The last unit of the field is never read, so a path without a zero still ends inside it.
  for (uint32_t i = 0; i + 1 < state::kRecorderPathUnits; ++i) {
    const uint8_t* unit = bytes + state::kRecorderPath + 2 * i;
    const auto value = static_cast<quillora::os::Utf16Char>(unit[0] | unit[1] << 8);
    if (value == 0) break;
    out.path.push_back(value);
  }
  return out;
}

}  // namespace host
