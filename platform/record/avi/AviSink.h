// Where an AVI file goes: writes at a byte offset (headers are patched in place long
// after they were first written) and a cut to a length, for a file that must end on a
// consistent point after a failed write. Both report failure as false.
#pragma once

#include <cstdint>

namespace quillora::avi {

class AviSink {
 public:
  virtual ~AviSink() = default;
  virtual bool writeAt(uint64_t offset, const void* data, uint32_t size) = 0;
  virtual bool truncate(uint64_t size) = 0;
};

}  // namespace quillora::avi
