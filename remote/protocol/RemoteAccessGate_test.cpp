#include "remote/protocol/RemoteAccessGate.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/net/NetTestSupport.h"

namespace quillora::remote {
namespace {

using Admit = RemoteAccessGate::Admit;
using net::testsupport::ManualClock;
constexpr uint32_t kPhone = 0x7F000002;  // 127.0.0.2

TEST(RemoteAccessGate, HeldRequestsRunOnlyOnceThePresenterAllowsThatQuestion) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  ASSERT_EQ(gate.admit(kPhone), Admit::kMayAsk);
  const uint32_t question = gate.ask(kPhone);
  ASSERT_NE(question, 0u);
  EXPECT_TRUE(gate.hold(question, "{\"a\":1}", 7));
  EXPECT_TRUE(gate.hold(question, "{}", 2));
  // Beyond the bound nothing more is held.
  const std::string big(RemoteAccessGate::kMaxHeldBytes - 8, 'x');
  EXPECT_FALSE(gate.hold(question, big.data(), big.size()));
  EXPECT_TRUE(gate.hold(question, big.data(), big.size() - 1));
  EXPECT_FALSE(gate.hold(question, "{}", 2));
  EXPECT_FALSE(gate.hold(question + 1, "{}", 2));

  // An answer that names another question or another address settles nothing.
  EXPECT_FALSE(gate.answer(kPhone, question + 1, true).settled);
  EXPECT_FALSE(gate.answer(kPhone + 1, question, true).settled);
  EXPECT_FALSE(gate.isAllowed(kPhone + 1));
  EXPECT_TRUE(gate.isOpen(kPhone, question));

  const RemoteAccessGate::Answer allowed = gate.answer(kPhone, question, true);
  EXPECT_TRUE(allowed.settled);
  ASSERT_EQ(allowed.held.size(), 3u);
  EXPECT_EQ(allowed.held[0], "{\"a\":1}");
  EXPECT_EQ(allowed.held[1], "{}");
  EXPECT_FALSE(gate.isOpen(question));
  // Once answered, the question is settled: a second answer does nothing.
  EXPECT_FALSE(gate.answer(kPhone, question, false).settled);
  // Allowed until the server stops: the next connection is served at once.
  EXPECT_EQ(gate.admit(kPhone), Admit::kAllowed);
  EXPECT_EQ(gate.admit(kPhone + 1), Admit::kMayAsk);
  EXPECT_NE(gate.ask(kPhone + 1), question);
}

TEST(RemoteAccessGate, DenialTurnsTheAddressAwayForAWhileThatDoubles) {
  ManualClock clock(0xFFFF0000u);  // across the tick's wrap
  RemoteAccessGate gate(clock);
  const uint32_t expected[] = {60'000, 120'000, 240'000, 480'000, 960'000, 960'000};
  for (uint32_t length : expected) {
    ASSERT_EQ(gate.admit(kPhone), Admit::kMayAsk);
    ASSERT_TRUE(gate.answer(kPhone, gate.ask(kPhone), false).settled);
    EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway);
    clock.advance(length - 1);
    EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway) << length;
    clock.advance(1);
  }
  // An allowed address forgets its refusals.
  ASSERT_EQ(gate.admit(kPhone), Admit::kMayAsk);
  gate.answer(kPhone, gate.ask(kPhone), true);
  EXPECT_EQ(gate.admit(kPhone), Admit::kAllowed);
}

// A phone that leaves before the answer is refused as a denied one would be, once; its
// question stays with the presenter until its time runs out, after which no answer works.
TEST(RemoteAccessGate, LeavingBeforeTheAnswerOrNoAnswerInTimeIsARefusal) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  const uint32_t left = gate.ask(kPhone);
  gate.hold(left, "{}", 2);
  gate.connectionEnded(left);
  EXPECT_EQ(gate.admit(kPhone), Admit::kTurnAway);
  EXPECT_TRUE(gate.isOpen(kPhone, left));
  EXPECT_FALSE(gate.hold(left, "{}", 2));
  // Allowed within its time: the address comes in, without the requests of the gone phone.
  const RemoteAccessGate::Answer late = gate.answer(kPhone, left, true);
  EXPECT_TRUE(late.settled);
  EXPECT_TRUE(late.held.empty());
  EXPECT_EQ(gate.admit(kPhone), Admit::kAllowed);

  const uint32_t unanswered = gate.ask(kPhone + 1);
  clock.advance(RemoteAccessGate::kAnswerWithinMs - 1);
  EXPECT_TRUE(gate.isOpen(unanswered));
  clock.advance(1);
  EXPECT_FALSE(gate.isOpen(unanswered));
  EXPECT_EQ(gate.admit(kPhone + 1), Admit::kTurnAway);
  EXPECT_FALSE(gate.answer(kPhone + 1, unanswered, true).settled);
  EXPECT_FALSE(gate.isAllowed(kPhone + 1));

  // Leaving, then being denied, is one refusal: the back-off is the first one's minute.
  const uint32_t both = gate.ask(kPhone + 2);
  gate.connectionEnded(both);
  gate.answer(kPhone + 2, both, false);
  clock.advance(60'000);
  EXPECT_EQ(gate.admit(kPhone + 2), Admit::kMayAsk);
}

TEST(RemoteAccessGate, OneQuestionPerAddressAndAtMostFourOpen) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  const uint32_t first = gate.ask(kPhone);
  ASSERT_NE(first, 0u);
  EXPECT_EQ(gate.ask(kPhone), 0u);
  for (uint32_t i = 1; i < RemoteAccessGate::kMaxOpenQuestions; ++i) EXPECT_NE(gate.ask(kPhone + i), 0u);
  EXPECT_EQ(gate.openQuestions(), RemoteAccessGate::kMaxOpenQuestions);
  EXPECT_EQ(gate.ask(kPhone + 10), 0u);
  EXPECT_EQ(gate.refusedQuietly(), 2u);
  // A phone let go without a question is not refused: it may come back.
  EXPECT_EQ(gate.admit(kPhone + 10), Admit::kMayAsk);
  // An answer makes room.
  gate.answer(kPhone, first, false);
  EXPECT_NE(gate.ask(kPhone + 10), 0u);
  // So does the time running out.
  EXPECT_EQ(gate.ask(kPhone + 11), 0u);
  clock.advance(RemoteAccessGate::kAnswerWithinMs);
  EXPECT_EQ(gate.openQuestions(), 0u);
  EXPECT_NE(gate.ask(kPhone + 11), 0u);
}

TEST(RemoteAccessGate, ManySendersKeepTheTableBounded) {
  ManualClock clock;
  RemoteAccessGate gate(clock);
  for (uint32_t i = 0; i < 10'000; ++i) {
    const uint32_t question = gate.ask(0x0A000000 + i);
    ASSERT_NE(question, 0u) << i;
    gate.answer(0x0A000000 + i, question, false);
    clock.advance(1);
  }
  // The newest refusals hold; the table made room by dropping those ending soonest.
  EXPECT_EQ(gate.admit(0x0A000000 + 9'999), Admit::kTurnAway);
  EXPECT_EQ(gate.admit(0x0A000000 + 9'999 - 255), Admit::kTurnAway);
  EXPECT_EQ(gate.admit(0x0A000000), Admit::kMayAsk);
}

}  // namespace
}  // namespace quillora::remote
