// Feeds arbitrary bytes to the crayon's record reader (GrainPenObjectFuzz.h tells what is checked).
#include "platform/stroke/pens/grain/GrainPenObjectFuzz.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return quillora::stroke::fuzz::fuzzGrainRecord<quillora::stroke::StrokeDrawCrayon::MyObject>(data, size, 0x2050);
}
