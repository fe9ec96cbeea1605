/*
 * Converts performance-counter values and packet positions to signed 100-ns times without losing
 * high bits on the way. The scaling goes through mulDiv, which forms a 128-bit product and divides
 * it bit by bit. audioPacketTime turns a position into ticks and hands them to sampleTimeAt, which
 * takes the signed distance from qpcStart and scales it back with timeFromTicks; an empty result
 * at one stage ends the chain. The audio frame functions differ: they return a plain number and
 * count an empty offset as 0. No state is kept between calls.
 */
#include "platform/record/media/SampleTime.h"

#include <limits>

namespace quillora::media {
namespace {

// a x b as a 128-bit value (high, low) from 32-bit limbs: no compiler's 128-bit type,
// which the i686 compiler lacks.
void multiply(uint64_t a, uint64_t b, uint64_t& high, uint64_t& low) {
  const uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
  const uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
  const uint64_t ll = aLo * bLo;
  const uint64_t lh = aLo * bHi;
  const uint64_t hl = aHi * bLo;
  const uint64_t hh = aHi * bHi;
  // Three terms below 2^32 each cannot overflow 64 bits; what passes bit 32 is the carry that high
  // takes in below.
  const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  low = (middle << 32) | (ll & 0xFFFFFFFFu);
  high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
}

}  // namespace

std::optional<uint64_t> mulDiv(uint64_t a, uint64_t b, uint64_t d) {
  if (d == 0) return std::nullopt;
  uint64_t high = 0, low = 0;
  multiply(a, b, high, low);
  if (high >= d) return std::nullopt;  // the quotient needs more than 64 bits
  // Long division of (high, low) by d, one bit at a time; the remainder stays below d.
  uint64_t remainder = high;
  uint64_t quotient = 0;
  for (int bit = 63; bit >= 0; --bit) {
    // For d above 2^63 the shift can push a bit out of the remainder. The true value is then 2^64
    // more and surely above d, so the wrapping subtraction still leaves the right remainder.
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | ((low >> bit) & 1);
    quotient <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
  }
  return quotient;
}

std::optional<uint64_t> ticksFromPosition(uint64_t position100ns, uint64_t frequency) {
  return mulDiv(position100ns, frequency, kTicksPerSecond100ns);
}

std::optional<int64_t> timeFromTicks(int64_t ticks, uint64_t frequency) {
  const bool negative = ticks < 0;
  // Negating as unsigned also works for the lowest int64_t, whose positive counterpart does not
  // exist as a signed value.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
  const auto t = mulDiv(magnitude, kTicksPerSecond100ns, frequency);
  if (!t || *t > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return negative ? -static_cast<int64_t>(*t) : static_cast<int64_t>(*t);
}

namespace {

// Subtracts the smaller from the larger, so nothing wraps; a distance of 2^63 or more in either
// direction gives nothing.
std::optional<int64_t> signedDifference(uint64_t a, uint64_t b) {
  if (a >= b) {
    const uint64_t d = a - b;
    if (d > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  const uint64_t d = b - a;
  if (d > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
  return -static_cast<int64_t>(d);
}

}  // namespace

std::optional<int64_t> sampleTimeAt(uint64_t now, uint64_t qpcStart, uint64_t frequency) {
  const auto ticks = signedDifference(now, qpcStart);
  if (!ticks) return std::nullopt;
  return timeFromTicks(*ticks, frequency);
}

std::optional<int64_t> audioPacketTime(uint64_t position100ns, uint64_t qpcStart, uint64_t frequency) {
  // The position is floored to whole ticks before the start is subtracted, so a slow counter can
  // cost a unit or two: 5,000,000 units at 3,579,545 Hz are 1,789,772 ticks, which come back as
  // 4,999,998.
  const auto ticks = ticksFromPosition(position100ns, frequency);
  if (!ticks) return std::nullopt;
  return sampleTimeAt(*ticks, qpcStart, frequency);
}

int64_t audioFrameTime(int64_t start, uint64_t index, uint32_t frameSamples, uint32_t rate) {
  const auto offset = mulDiv(index * frameSamples, kTicksPerSecond100ns, rate == 0 ? 1 : rate);
  return start + static_cast<int64_t>(offset.value_or(0));
}

int64_t audioFrameDuration(uint64_t index, uint32_t frameSamples, uint32_t rate) {
  // Subtracting two floored starts spreads the rounding: for 1024 samples at 48 kHz the starts 0,
  // 213,333, 426,666 and 640,000 give 213,333, 213,333 and 213,334.
  return audioFrameTime(0, index + 1, frameSamples, rate) - audioFrameTime(0, index, frameSamples, rate);
}

}  // namespace quillora::media
