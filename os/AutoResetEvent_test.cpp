/*
 * Checks that one wait uses up a signal, that it crosses threads and that it can guard a counter.
 */
#include "os/AutoResetEvent.h"

#include <gtest/gtest.h>

#include "os/Thread.h"

namespace quillora::os {
namespace {

TEST(AutoResetEvent, OneWaitConsumesTheSignal) {
  AutoResetEvent event(true);
  EXPECT_TRUE(event.wait(0));
  EXPECT_FALSE(event.wait(10));
  event.set();
  event.set();  // signals do not add up
  EXPECT_TRUE(event.wait(0));
  EXPECT_FALSE(event.wait(0));
}

TEST(AutoResetEvent, SetOnAnotherThreadWakesTheWaiter) {
  AutoResetEvent ready(false);
  AutoResetEvent reply(false);
  Thread other;
  other.start([&] {
    if (ready.wait()) reply.set();
  });
  // Works whether or not the other thread is waiting yet: the signal stays until taken.
  ready.set();
  EXPECT_TRUE(reply.wait(5000));
  other.join();
}

TEST(AutoResetEvent, WorksAsALockBetweenThreads) {
  // Starts signalled, meaning the lock is free; otherwise the first wait would block for good.
  AutoResetEvent lock(true);
  int counter = 0;
  Thread threads[3];
  for (Thread& t : threads) {
    t.start([&] {
      for (int i = 0; i < 2000; ++i) {
        lock.wait();
        ++counter;
        lock.set();
      }
    });
  }
  for (Thread& t : threads) t.join();
  // Three threads times 2000; a lost increment would show here.
  EXPECT_EQ(counter, 6000);
}

}  // namespace
}  // namespace quillora::os
