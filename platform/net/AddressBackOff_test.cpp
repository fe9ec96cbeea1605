/*
 * Feeds refusals at chosen ticks and checks when back-off starts, how long it lasts and how the
 * table stays bounded. Each test uses its own table with the default of three allowed refusals.
 */
#include "platform/net/AddressBackOff.h"

#include <gtest/gtest.h>

namespace quillora::net {
namespace {

constexpr uint32_t kA = 0x7F000005u;
constexpr uint32_t kB = 0x7F000006u;

TEST(AddressBackOffTest, TheFourthWrongKeyWithinAMinuteBlocksForAMinuteThenTwo) {
  AddressBackOff b;
  const uint32_t t0 = 0xFFFF0000u;  // runs across the tick's wrap
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(b.recordWrong(kA, t0 + 1000u * static_cast<uint32_t>(i)));
  EXPECT_FALSE(b.blocked(kA, t0 + 3000));
  EXPECT_TRUE(b.recordWrong(kA, t0 + 3000));
  EXPECT_TRUE(b.blocked(kA, t0 + 3000));
  EXPECT_FALSE(b.blocked(kB, t0 + 3000));
  EXPECT_TRUE(b.blocked(kA, t0 + 3000 + 59999));
  EXPECT_FALSE(b.blocked(kA, t0 + 3000 + 60000));

  // t1 lies past the wrap and 7 s after the first back-off ended, so four new refusals are needed
  // and the second back-off lasts 120 s.
  const uint32_t t1 = t0 + 70000;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(b.recordWrong(kA, t1));
  EXPECT_TRUE(b.recordWrong(kA, t1));
  EXPECT_TRUE(b.blocked(kA, t1 + 119999));
  EXPECT_FALSE(b.blocked(kA, t1 + 120000));
}

TEST(AddressBackOffTest, WrongKeysSpreadOverMoreThanAMinuteNeverBlock) {
  AddressBackOff b;
  // By the fourth refusal the first is 60003 ms old and dropped, so at most three are ever
  // counted.
  for (uint32_t i = 0; i < 20; ++i) EXPECT_FALSE(b.recordWrong(kA, i * 20001));
}

TEST(AddressBackOffTest, TheBackOffDoublesUpToSixteenMinutes) {
  AddressBackOff b;
  uint32_t t = 0;
  const uint32_t expected[] = {60000, 120000, 240000, 480000, 960000, 960000};
  for (uint32_t lasts : expected) {
    for (int i = 0; i < 4; ++i) b.recordWrong(kA, t);
    EXPECT_TRUE(b.blocked(kA, t + lasts - 1)) << lasts;
    EXPECT_FALSE(b.blocked(kA, t + lasts)) << lasts;
    // The next round starts on the very tick the back-off ends, when refusals count again.
    t += lasts;
  }
}

TEST(AddressBackOffTest, TheTableStaysBoundedAndDropsTheOldest) {
  AddressBackOff b;
  for (uint32_t i = 0; i < 300; ++i) {
    for (int k = 0; k < 4; ++k) b.recordWrong(0x7F010000u + i, 1000 + i);
    EXPECT_LE(b.size(), AddressBackOff::kCapacity);
  }
  EXPECT_EQ(b.size(), AddressBackOff::kCapacity);
  // Only 400 ms have passed since its refusals, so a missing entry, not an expired back-off, is
  // why it is not blocked.
  EXPECT_FALSE(b.blocked(0x7F010000u, 1400));  // among the first, dropped
  EXPECT_TRUE(b.blocked(0x7F010000u + 299, 1400));
}

}  // namespace
}  // namespace quillora::net
