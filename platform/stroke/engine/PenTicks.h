// Time between two input ticks of a pen. A queued point carries the low 16 bits of its
// time stamp in ms; the pens that age their points (growing, tapering, spraying) take the
// difference modulo 2^16, so a touch whose ticks pass 0x7FFF -> 0x8000 or wrap at 0xFFFF
// keeps counting up instead of jumping back by 65536 ms.
#pragma once

#include <cstdint>

namespace quillora {
namespace stroke {

// later - earlier in ms, 0..65535. A tick that ran backwards reads as a long time.
inline int32_t tickSpan(uint16_t later, uint16_t earlier) { return static_cast<uint16_t>(later - earlier); }

}  // namespace stroke
}  // namespace quillora
