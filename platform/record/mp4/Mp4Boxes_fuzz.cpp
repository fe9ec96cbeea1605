// Any bytes as an MP4 file: the reader must neither read past them nor fail.
#include <cstddef>
#include <cstdint>

#include "platform/record/mp4/Mp4Boxes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::mp4::Mp4Boxes boxes(data, size);
  for (const auto& box : boxes.top()) boxes.children(box);
  boxes.fragments();
  boxes.fragmentDuration();
  boxes.wholeLength();
  return 0;
}
