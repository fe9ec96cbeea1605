// Reads the recorder record of a state memory of arbitrary bytes (the input, cut or
// padded with zeros to the record's size, in a block of exactly that size), as the host
// and the recorder launcher do. The edges are the record's, and the path is the units
// before the first zero within its field, never past it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "launchers/host/RecorderRecord.h"
#include "os/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace host;
  std::unique_ptr<uint8_t[]> record(new uint8_t[kRecorderRecordSize]());
  std::memcpy(record.get(), data, size < kRecorderRecordSize ? size : kRecorderRecordSize);
  const RecorderArguments read = readRecorderArguments(record.get());
  for (int i = 0; i < 4; ++i) {
    const uint8_t* edge = record.get() + state::kRecorderLeft + 2 * i;
    check(read.edges[i] == static_cast<int16_t>(edge[0] | edge[1] << 8));
  }
  check(read.path.size() < state::kRecorderPathUnits);
  for (size_t i = 0; i < read.path.size(); ++i) {
    const uint8_t* unit = record.get() + state::kRecorderPath + 2 * i;
    check(read.path[i] != 0 && read.path[i] == (unit[0] | unit[1] << 8));
  }
  if (read.path.size() + 1 < state::kRecorderPathUnits) {
    const uint8_t* after = record.get() + state::kRecorderPath + 2 * read.path.size();
    check(after[0] == 0 && after[1] == 0);
  }
  return 0;
}
