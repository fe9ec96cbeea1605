// Sample times: the exact products for counters of long uptimes (where a plain 64-bit
// product overflows), the signed times before qpcStart, results that do not fit, and the
// AAC frames' times and durations.
#include "platform/record/media/SampleTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillora::media {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
constexpr uint64_t k10MHz = 10'000'000, kAcpi = 3'579'545;

TEST(SampleTime, MulDivIsExactWhereThePlainProductOverflows) {
  struct Case {
    uint64_t a, b, d;
    std::optional<uint64_t> result;
  };
  const Case cases[] = {
      {0, 5, 7, 0},
      {7, 3, 2, 10},
      {kMax, 1, 1, kMax},
      {kMax, kMax, kMax, kMax},
      {kMax, 2, 2, kMax},
      {kMax, 3, 2, std::nullopt},  // does not fit
      {1, 1, 0, std::nullopt},     // no divisor
      {uint64_t{1} << 63, 10, 20, uint64_t{1} << 62},
      // 2 x 10^12 s of 100-ns units at the ACPI counter: the product is 7.2e25.
      {20'000'000'000'000'000ull, kAcpi, k10MHz, 7'159'090'000'000'000ull},
  };
  for (const Case& c : cases) EXPECT_EQ(mulDiv(c.a, c.b, c.d), c.result) << c.a << " " << c.b << " " << c.d;
}

TEST(SampleTime, AudioPacketTimesAfterLongUptimes) {
  // q = 2 x 10^12 (55.6 hours): q x 10 MHz overflows 64 bits (q x 3.58 MHz only once q
  // passes 5.2 x 10^12).
  struct Case {
    const char* what;
    uint64_t position, qpcStart, frequency;
    std::optional<int64_t> time;
  };
  const Case cases[] = {
      {"one second after the start, 10 MHz", 2'000'010'000'000ull, 2'000'000'000'000ull, k10MHz, 10'000'000},
      {"55.6 hours of uptime, ACPI counter", 2'000'000'000'000ull + 5'000'000ull, 715'909'000'000ull, kAcpi,
       4'999'998},
      {"200 hours of uptime, 10 MHz", 7'200'000'000'000ull + 1'200'000ull, 7'200'000'000'000ull, k10MHz, 1'200'000},
      {"a packet before the start is negative", 990'000ull, 1'000'000ull, k10MHz, -10'000},
      {"no frequency", 1, 0, 0, std::nullopt},
      {"2^63 ticks do not fit", kMax, 0, k10MHz, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(audioPacketTime(c.position, c.qpcStart, c.frequency), c.time) << c.what;
}

TEST(SampleTime, CounterDifferencesAsTimes) {
  struct Case {
    const char* what;
    uint64_t now, qpcStart, frequency;
    std::optional<int64_t> time;
  };
  const Case cases[] = {
      {"one frame slot at 10 MHz", 1'000'333'333, 1'000'000'000, k10MHz, 333'333},
      {"ACPI counter truncates", 3'579'545 + 1, 1, kAcpi, 10'000'000},
      {"a plain product past 2^63", 936'000'000'000'000ull, 0, k10MHz, 936'000'000'000'000},
      {"before the start, truncated toward zero", 0, 7, 3, -23'333'333},
      {"2^63 ticks after the start do not fit", uint64_t{1} << 63, 0, k10MHz, std::nullopt},
      {"2^63 - 1 ticks at a slower counter fit", uint64_t{INT64_MAX}, 0, k10MHz * 4, INT64_MAX / 4},
      {"no frequency", 5, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(sampleTimeAt(c.now, c.qpcStart, c.frequency), c.time) << c.what;
}

TEST(SampleTime, AacFramesAreTimedFromTheirWholeCount) {
  EXPECT_EQ(audioFrameTime(1'200'000, 0, 1024, 48000), 1'200'000);
  EXPECT_EQ(audioFrameTime(0, 3, 1024, 48000), 640'000);
  // An hour of frames lands exactly where the samples say: 168,750 frames = 3600 s.
  EXPECT_EQ(audioFrameTime(0, 168'750, 1024, 48000), 36'000'000'000);
  int64_t sum = 0;
  for (uint64_t i = 0; i < 3; ++i) {
    const int64_t d = audioFrameDuration(i, 1024, 48000);
    EXPECT_TRUE(d == 213'333 || d == 213'334) << d;
    sum += d;
  }
  EXPECT_EQ(sum, 640'000);
}

}  // namespace
}  // namespace quillora::media
