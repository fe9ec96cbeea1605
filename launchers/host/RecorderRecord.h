// The recorder record of the state memory, as the host and the recorder launcher read
// it: any process that made the memory first, or maps it, may have written any bytes
// there, so the path is read within its field only.
#pragma once

#include <cstdint>

#include "launchers/host/StateLayout.h"
#include "os/Utf16.h"

namespace host {

constexpr uint32_t kRecorderRecordSize = state::kRecorderPath + 2 * state::kRecorderPathUnits;
static_assert(state::kRecorder + kRecorderRecordSize == state::kCastClientProcess, "the mode record follows it");

struct RecorderArguments {
  int16_t edges[4] = {};  // left, top, right, bottom
  quillora::os::Utf16String path;  // at most kRecorderPathUnits - 1 units, up to the first zero
};

// record: kRecorderRecordSize bytes, copied out before they are read.
RecorderArguments readRecorderArguments(const uint8_t* record);

}  // namespace host
