// Feeds arbitrary bytes to the chalk's record reader (GrainPenObjectFuzz.h tells what is checked).
#include "platform/stroke/pens/grain/GrainPenObjectFuzz.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quillora::stroke::fuzz::fuzzGrainRecord<quillora::stroke::StrokeDrawChalk::MyObject>(data, size, 0x2020);
}
