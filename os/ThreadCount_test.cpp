#include "os/ThreadCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "os/AutoResetEvent.h"
#include "os/Thread.h"

namespace quillora::os {
namespace {

// A joined thread may stay listed for a moment after its join returns.
int32_t settledCount(int32_t expected) {
  int32_t count = processThreadCount();
  for (int i = 0; i < 500 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = processThreadCount();
  }
  return count;
}

TEST(ThreadCount, CountsAThreadWhileItRunsAndNotAfterItsJoin) {
  {
    // A sanitizer's own helper thread starts with the first thread: before the count.
    Thread warmUp;
    warmUp.start([] {});
  }
  const int32_t before = processThreadCount();
  ASSERT_GT(before, 0);
  AutoResetEvent release(false);
  Thread thread;
  ASSERT_TRUE(thread.start([&] { release.wait(20000); }));
  EXPECT_EQ(processThreadCount(), before + 1);
  release.set();
  thread.join();
  EXPECT_EQ(settledCount(before), before);
}

}  // namespace
}  // namespace quillora::os
