// The recorder's state word as the host reads it: bit 30 recording (also while paused),
// bit 31 paused, bits 0-23 the recorded seconds without the paused spans; 0 when nothing
// records.
#pragma once

#include <cstdint>

namespace quillora::media {

constexpr uint32_t kStateRecording = 0x40000000;
constexpr uint32_t kStatePaused = 0x80000000;

// state: the recording and paused bits; elapsed: counter ticks recorded; frequency: ticks
// a second. The seconds wrap after 2^24 (194 days), as the word holds 24 bits.
uint32_t recordStateWord(uint32_t state, int64_t elapsed, int64_t frequency);

// The counter value of time 0 after a resume at now: the recorded span plus one frame
// slot lies before now, so the first frame after the pause follows the last one before
// it by a slot, and the paused span is cut out.
int64_t resumedStart(int64_t now, int64_t elapsed, int64_t slotTicks);

}  // namespace quillora::media
