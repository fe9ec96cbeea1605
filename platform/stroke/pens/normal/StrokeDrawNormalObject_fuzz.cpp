// Feeds arbitrary bytes to the normal pen's record reader and works the object it gives
// (PenRecordFuzz.h): an accepted record writes back to the same bytes.
#include "platform/stroke/engine/PenRecordFuzz.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillora::stroke;
  using Object = StrokeDrawNormal::MyObject;
  const uint16_t head = size >= 2 ? static_cast<uint16_t>(data[0] << 8 | data[1]) : 0x2010;
  fuzzsupport::checkWritesBack<Object>(data, size, head, Object::kRecord);
  return 0;
}
