// The copies between the reader thread and the opening thread: keys of pointer size that
// are never reused, awaited answers handed over first, nothing left behind by a close
// that races the reader (also under TSan).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "devicelib/client/rules/CQm80PendingPackets.h"

namespace qm8_hid_library {
namespace {

static_assert(sizeof(CQm80PendingPackets::Key) == sizeof(void*), "the key travels as a pointer-sized LPARAM");

MmPacket Message(uint16_t tick) {
  MmPacket record{};
  record.kind = kMmMsg;
  record.tick = tick;
  std::memcpy(record.name, "MSG", 3);
  record.size = 268;
  return record;
}

TEST(CQm80PendingPackets, KeysAreNeverReusedAndAGoneKeyFindsNothing) {
  CQm80PendingPackets pending;
  const int64_t live = CQm80PendingPackets::LiveCopies();
  std::set<CQm80PendingPackets::Key> keys;
  for (uint16_t i = 0; i < 100; ++i) keys.insert(pending.Add(Message(i), false));
  const CQm80PendingPackets::Key stale = *keys.begin();
  pending.Clear();  // a close
  EXPECT_EQ(CQm80PendingPackets::LiveCopies(), live);
  for (uint16_t i = 0; i < 100; ++i) keys.insert(pending.Add(Message(i), false));
  EXPECT_EQ(keys.size(), 200u);
  EXPECT_EQ(keys.count(CQm80PendingPackets::kNoKey), 0u);
  EXPECT_FALSE(pending.Take(stale));  // a message posted before the close
  auto copy = pending.Take(*keys.rbegin());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->tick, 99);
  EXPECT_FALSE(pending.Take(*keys.rbegin()));
}

TEST(CQm80PendingPackets, ACopyHoldsTheRecordsBytesAndZerosBehindThem) {
  CQm80PendingPackets pending;
  MmPacket record = Message(5);
  std::memset(record.payload, 'x', sizeof(record.payload));
  record.size = kMmHeadBytes + 4;
  auto copy = pending.Take(pending.Add(record, false));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->size, kMmHeadBytes + 4);
  EXPECT_EQ(copy->payload[3], 'x');
  EXPECT_EQ(copy->payload[4], 0);
  record.size = 0xFFFF;  // more than a record holds
  copy = pending.Take(pending.Add(record, false));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->size, sizeof(MmPacket));
}

TEST(CQm80PendingPackets, AwaitedAnswersAreHandedOverInOrderAndOnlyOnce) {
  CQm80PendingPackets pending;
  const auto plain = pending.Add(Message(1), false);
  const auto first = pending.Add(Message(2), true);
  pending.Add(Message(3), true);
  auto a = pending.TakeAwaited();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->tick, 2);
  EXPECT_FALSE(pending.Take(first));  // its message later finds nothing
  auto b = pending.TakeAwaited();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->tick, 3);
  EXPECT_FALSE(pending.TakeAwaited());
  EXPECT_TRUE(pending.Take(plain));
  EXPECT_EQ(pending.Count(), 0u);
}

// Reader threads add while the opening thread takes and closes at random moments: every
// copy is freed once, none is left.
TEST(CQm80PendingPackets, ClosingWhileReadersAddLeavesNoCopy) {
  const int64_t live = CQm80PendingPackets::LiveCopies();
  std::mt19937 random(112);
  for (int round = 0; round < 200; ++round) {
    CQm80PendingPackets pending;
    std::atomic<bool> stop{false};
    std::vector<std::atomic<CQm80PendingPackets::Key>> posted(64);
    std::atomic<size_t> next{0};
    auto reader = [&](bool awaited) {
      uint16_t tick = 0;
      while (!stop.load()) {
        ++tick;
        const auto key = pending.Add(Message(tick), awaited && tick % 3 == 0);
        posted[next.fetch_add(1) % posted.size()].store(key);
      }
    };
    std::thread one(reader, false), two(reader, true);
    const int closeAt = static_cast<int>(random() % 50);
    for (int i = 0; i < 50; ++i) {
      pending.Take(posted[random() % posted.size()].load());
      pending.TakeAwaited();
      if (i == closeAt) pending.Clear();
    }
    stop.store(true);
    one.join();
    two.join();
    pending.Clear();
    ASSERT_EQ(pending.Count(), 0u);
    ASSERT_EQ(CQm80PendingPackets::LiveCopies(), live) << "round " << round;
  }
}

}  // namespace
}  // namespace qm8_hid_library
