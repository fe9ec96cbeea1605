// Reads the version resource of a program of arbitrary bytes, as the update service
// reads a downloaded installer after its signature verified. Nothing is read outside
// the bytes; a version is found only in a PE image, and the same bytes read the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "os/FuzzSupport.h"
#include "platform/update/ProgramVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::update::ProgramVersion version, again;
  const bool found = quillora::update::readProgramVersion(data, size, version);
  if (!found) return 0;
  check(size >= 64 && data[0] == 'M' && data[1] == 'Z');
  check(quillora::update::readProgramVersion(data, size, again));
  check(std::memcmp(version.parts, again.parts, sizeof version.parts) == 0);
  return 0;
}
