// The header fields of a fresh, empty trace ring as every process must see them, shared
// by the ring's tests and the shared-memory tests. Every other header byte is 0. Test
// code only.
#pragma once

#include <cstdint>

#include "platform/TraceRing.h"

namespace quillora::testdata {

struct RingHeaderField {
  uint32_t at;
  int32_t value;
};

inline constexpr RingHeaderField kEmptyRingHeader[] = {{TraceRing::kDisabledAt, 0},
                                                       {TraceRing::kCapacityAt, 256},
                                                       {TraceRing::kOldestAt, 0},
                                                       {TraceRing::kNextAt, 0},
                                                       {TraceRing::kOverrunsAt, 0},
                                                       {TraceRing::kFileTableOffsetAt, 93184},
                                                       {TraceRing::kFileTableCapacityAt, 256},
                                                       {TraceRing::kFileCountAt, 0}};

}  // namespace quillora::testdata
