#include "remote/protocol/RemoteAccessGate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/net/NetTestSupport.h"

namespace quillora::remote {
namespace {

using Admit = RemoteAccessGate::Admit;
using net::testsupport::ManualClock;
constexpr uint32_t kPhone = 0x7F000002;  // 127.0.0.2

TEST(RemoteAccessGate, HeldRequestsRunOnlyOnceThePresenterAllows) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  ASSERT_EQ(gate.admit(kPhone), Admit::kAsk);
  EXPECT_EQ(gate.askedAddress(), kPhone);
  EXPECT_TRUE(gate.hold("{\"a\":1}", 7));
  EXPECT_TRUE(gate.hold("{}", 2));
  // Beyond the bound nothing more is held.
  const std::string big(RemoteAccessGate::kMaxHeldBytes - 8, 'x');
  EXPECT_FALSE(gate.hold(big.data(), big.size()));
  EXPECT_TRUE(gate.hold(big.data(), big.size() - 1));
  EXPECT_FALSE(gate.hold("{}", 2));

  const std::vector<std::string> held = gate.allow();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0], "{\"a\":1}");
  EXPECT_EQ(held[1], "{}");
  EXPECT_FALSE(gate.asking());
  // Allowed until the server stops: the next connection is served at once.
  EXPECT_EQ(gate.admit(kPhone), Admit::kAllowed);
  EXPECT_EQ(gate.admit(kPhone + 1), Admit::kAsk);
}

TEST(RemoteAccessGate, DenialTurnsTheAddressAwayForAWhileThatDoubles) {
  ManualClock clock(0xFFFF0000u);  // across the tick's wrap
  RemoteAccessGate gate(clock);
  const uint32_t expected[] = {60'000, 120'000, 240'000, 480'000, 960'000, 960'000};
  for (uint32_t length : expected) {
    ASSERT_EQ(gate.admit(kPhone), Admit::kAsk);
    gate.deny();
    EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway);
    clock.advance(length - 1);
    EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway) << length;
    clock.advance(1);
  }
  // An allowed address forgets its refusals.
  ASSERT_EQ(gate.admit(kPhone), Admit::kAsk);
  gate.allow();
  EXPECT_EQ(gate.admit(kPhone), Admit::kAllowed);
}

TEST(RemoteAccessGate, NoAnswerInTimeIsADenialAndAnEndedConnectionIsNot) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  ASSERT_EQ(gate.admit(kPhone), Admit::kAsk);
  clock.advance(RemoteAccessGate::kAnswerWithinMs - 1);
  EXPECT_FALSE(gate.answerOverdue());
  clock.advance(1);
  EXPECT_TRUE(gate.answerOverdue());
  gate.deny();
  EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway);

  ASSERT_EQ(gate.admit(kPhone + 1), Admit::kAsk);
  gate.hold("{}", 2);
  gate.abandon();
  EXPECT_FALSE(gate.asking());
  EXPECT_TRUE(gate.allow().empty());  // nothing being asked: nothing allowed
  EXPECT_FALSE(gate.isAllowed(kPhone + 1));
  EXPECT_EQ(gate.admit(kPhone + 1), Admit::kAsk);
}

TEST(RemoteAccessGate, ManySendersKeepTheTableBounded) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  for (uint32_t i = 0; i < 10'000; ++i) {
    ASSERT_EQ(gate.admit(0x0A000000 + i), Admit::kAsk);
    gate.deny();
    clock.advance(1);
  }
  // The newest refusals hold; the table made room by dropping those ending soonest.
  EXPECT_EQ(gate.admit(0x0A000000 + 9'999), Admit::kTurnAway);
  EXPECT_EQ(gate.admit(0x0A000000 + 9'999 - 255), Admit::kTurnAway);
  EXPECT_EQ(gate.admit(0x0A000000), Admit::kAsk);
}

}  // namespace
}  // namespace quillora::remote
