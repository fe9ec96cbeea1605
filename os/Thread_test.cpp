#include "os/Thread.h"

#include <gtest/gtest.h>

namespace quillora::os {
namespace {

TEST(Thread, RunsItsBodyOnAnotherThreadAndCanBeStartedAgainAfterJoin) {
  Thread thread;
  EXPECT_FALSE(thread.running());
  uint32_t seenId = 0;
  ASSERT_TRUE(thread.start([&] { seenId = Thread::currentId(); }));
  EXPECT_TRUE(thread.running());
  EXPECT_FALSE(thread.start([] {}));  // one thread per object at a time
  thread.join();
  EXPECT_FALSE(thread.running());
  EXPECT_NE(seenId, 0u);
  EXPECT_NE(seenId, Thread::currentId());

  int runs = 0;
  ASSERT_TRUE(thread.start([&] { ++runs; }));
  thread.join();
  thread.join();  // a second join does nothing
  EXPECT_EQ(runs, 1);
}

TEST(Thread, DestructorJoins) {
  int done = 0;
  {
    Thread thread;
    thread.start([&] { done = 1; });
  }
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace quillora::os
