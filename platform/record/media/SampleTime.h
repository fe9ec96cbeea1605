// Sample times on the recording's time line (100-ns units, 0 at the counter value
// qpcStart) from performance-counter values and WASAPI's packet positions. Every product
// is computed exactly, whatever the uptime: the usual 10 MHz counter overflows a plain
// 64-bit qpcPosition x frequency after 51 hours. A result that does not fit gives nothing.
#pragma once

#include <cstdint>
#include <optional>

namespace quillora::media {

constexpr uint64_t kTicksPerSecond100ns = 10'000'000;

// floor(a x b / d), exact; nothing when d is 0 or the result does not fit 64 bits.
std::optional<uint64_t> mulDiv(uint64_t a, uint64_t b, uint64_t d);

// A packet position in 100-ns units (WASAPI's qpcPosition) as counter ticks:
// position x frequency / 10^7, unsigned.
std::optional<uint64_t> ticksFromPosition(uint64_t position100ns, uint64_t frequency);

// A signed count of counter ticks as 100-ns units: ticks x 10^7 / frequency, truncated
// toward zero (as the signed division it replaces).
std::optional<int64_t> timeFromTicks(int64_t ticks, uint64_t frequency);

// The time of a counter value `now` after qpcStart (negative before it): the video
// frame's sample time.
std::optional<int64_t> sampleTimeAt(uint64_t now, uint64_t qpcStart, uint64_t frequency);

// The time of an audio packet from its qpcPosition: the position as ticks, less
// qpcStart, as 100-ns units.
std::optional<int64_t> audioPacketTime(uint64_t position100ns, uint64_t qpcStart, uint64_t frequency);

// The start of audio frame `index` (of `frameSamples` samples at `rate` Hz) of a track
// that starts at `start`: from the whole count, so the frames' durations (the differences,
// 213,333 or 213,334 for 1024 samples at 48 kHz) add up without drift.
int64_t audioFrameTime(int64_t start, uint64_t index, uint32_t frameSamples, uint32_t rate);

// The duration of that frame: the next frame's start less its own.
int64_t audioFrameDuration(uint64_t index, uint32_t frameSamples, uint32_t rate);

}  // namespace quillora::media
