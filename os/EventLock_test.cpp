/*
 * Checks mutual exclusion: four threads each add 1 to a plain int 2000 times under the lock, so a
 * lost update leaves fewer than 8000.
 */
#include "os/EventLock.h"

#include <gtest/gtest.h>

#include "os/Thread.h"

namespace quillora::os {
namespace {

TEST(EventLock, SerialisesIncrementsFromManyThreads) {
  EventLock lock;
  int counter = 0;
  Thread threads[4];
  for (Thread& t : threads) {
    t.start([&] {
      for (int i = 0; i < 2000; ++i) {
        EventLockGuard hold(lock);
        ++counter;
      }
    });
  }
  for (Thread& t : threads) t.join();
  EXPECT_EQ(counter, 8000);
}

}  // namespace
}  // namespace quillora::os
