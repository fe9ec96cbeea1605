#include "platform/record/media/AudioQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillora::media {
namespace {

constexpr int64_t kPacket = 100'000;  // 10 ms

// 2 s of 10 ms packets fit, the next is refused and counted; a packet taken out makes room
// for one more; packets come out in the order they went in.
TEST(AudioQueue, HoldsTwoSecondsInOrderAndDropsWhatDoesNotFit) {
  AudioQueue<int> queue;
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(queue.push(i, kPacket)) << i;
  EXPECT_EQ(queue.held(), AudioQueue<int>::kDefaultBound);
  EXPECT_FALSE(queue.push(200, kPacket));
  EXPECT_FALSE(queue.push(201, 1));
  EXPECT_EQ(queue.dropped(), 2u);
  EXPECT_TRUE(queue.push(202, 0)) << "a packet of no time always fits";
  EXPECT_EQ(queue.pop(), 0);
  EXPECT_TRUE(queue.push(203, kPacket));
  for (int i = 1; i < 200; ++i) ASSERT_EQ(queue.pop(), i);
  EXPECT_EQ(queue.pop(), 202);
  EXPECT_EQ(queue.pop(), 203);
  EXPECT_EQ(queue.held(), 0);
  EXPECT_TRUE(queue.push(9, -5)) << "a negative duration counts as none";
  EXPECT_EQ(queue.held(), 0);
}

// Close refuses new packets, hands out those left, then nothing; reopen starts afresh.
TEST(AudioQueue, CloseDrainsThenEnds) {
  AudioQueue<int> queue(3 * kPacket);
  queue.push(1, kPacket);
  queue.push(2, kPacket);
  queue.close();
  EXPECT_FALSE(queue.push(3, kPacket));
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), std::nullopt);
  EXPECT_EQ(queue.pop(), std::nullopt);
  queue.reopen();
  EXPECT_EQ(queue.dropped(), 0u);
  EXPECT_TRUE(queue.push(4, kPacket));
  EXPECT_EQ(queue.pop(), 4);
}

// The capture side never waits for a slow writer: while the writer holds one packet the
// producer puts in the rest of its 2 s and the drops beyond; the writer, let go, gets every
// packet that was taken, in order, and a waiting writer wakes on close.
TEST(AudioQueue, AProducerNeverWaitsForASlowConsumer) {
  AudioQueue<int> queue;
  std::atomic<bool> holding{false};
  std::atomic<bool> letGo{false};
  std::vector<int> got;
  std::thread writer([&] {
    while (auto item = queue.pop()) {
      got.push_back(*item);
      if (*item == 0) {
        holding = true;
        while (!letGo) std::this_thread::yield();
      }
    }
  });
  ASSERT_TRUE(queue.push(0, kPacket));
  while (!holding) std::this_thread::yield();
  int taken = 1;
  for (int i = 1; i < 300; ++i) taken += queue.push(i, kPacket) ? 1 : 0;
  EXPECT_EQ(taken, 201) << "the one being written is out of the queue";
  EXPECT_EQ(queue.dropped(), 99u);
  letGo = true;
  queue.close();
  writer.join();
  ASSERT_EQ(got.size(), 201u);
  for (int i = 0; i < 201; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], i);

  AudioQueue<int> empty;
  std::thread waiter([&] { EXPECT_EQ(empty.pop(), std::nullopt); });
  empty.close();
  waiter.join();
}

}  // namespace
}  // namespace quillora::media
