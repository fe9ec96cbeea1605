#include "platform/record/media/FrameQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillora::media {
namespace {

// Three frames fit; the fourth is refused and counted; frames come out in order; a closed
// queue refuses frames and hands out the rest, then nothing.
TEST(FrameQueueTest, HoldsItsCapacityInOrder) {
  FrameQueue<int> queue(3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.push(i)) << i;
  EXPECT_FALSE(queue.hasRoom());
  EXPECT_FALSE(queue.push(3));
  queue.countDropped();
  EXPECT_EQ(queue.dropped(), 2u);
  EXPECT_EQ(queue.pop(), 0);
  EXPECT_TRUE(queue.hasRoom());
  EXPECT_TRUE(queue.push(4));
  EXPECT_EQ(queue.deepest(), 3u);
  queue.close();
  EXPECT_FALSE(queue.hasRoom());
  EXPECT_FALSE(queue.push(5));
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), 2);
  EXPECT_EQ(queue.pop(), 4);
  EXPECT_EQ(queue.pop(), std::nullopt);
  EXPECT_EQ(FrameQueue<int>(0).capacity(), 1u);
}

// A capture thread and a writer thread: every frame pushed comes out once, in order; the
// writer ends when the queue closes.
TEST(FrameQueueTest, CaptureAndWriterThreads) {
  FrameQueue<int> queue(2);
  std::vector<int> written;
  std::thread writer([&] {
    while (auto frame = queue.pop()) written.push_back(*frame);
  });
  std::vector<int> pushed;
  for (int i = 0; i < 20'000; ++i) {
    if (!queue.hasRoom()) {
      queue.countDropped();
      std::this_thread::yield();
      continue;
    }
    if (queue.push(i)) pushed.push_back(i);
  }
  queue.close();
  writer.join();
  EXPECT_EQ(written, pushed);
  EXPECT_EQ(pushed.size() + queue.dropped(), 20'000u);
}

}  // namespace
}  // namespace quillora::media
