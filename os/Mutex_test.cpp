/*
 * Checks that Mutex lets its owner re-enter, keeps another thread out until the last unlock, and
 * loses no update under contention. What the worker lambdas write is read only after join.
 */
#include "os/Mutex.h"

#include <gtest/gtest.h>

#include "os/Thread.h"

namespace quillora::os {
namespace {

TEST(Mutex, OwnerMayTakeItAgain) {
  Mutex mutex;
  mutex.lock();
  EXPECT_TRUE(mutex.tryLock(0));
  mutex.unlock();
  mutex.unlock();
}

TEST(Mutex, OtherThreadWaitsUntilEveryLockIsGivenBack) {
  Mutex mutex;
  mutex.lock();
  mutex.lock();
  // Starts as the failing value, so a lambda that never ran cannot pass the test.
  bool takenWhileHeld = true;
  Thread other;
  other.start([&] {
    takenWhileHeld = mutex.tryLock(20);
    if (takenWhileHeld) mutex.unlock();
  });
  other.join();
  EXPECT_FALSE(takenWhileHeld);
  mutex.unlock();
  mutex.unlock();

  bool takenAfterRelease = false;
  other.start([&] {
    takenAfterRelease = mutex.tryLock(kWaitForever);
    if (takenAfterRelease) mutex.unlock();
  });
  other.join();
  EXPECT_TRUE(takenAfterRelease);
}

TEST(Mutex, SerialisesIncrementsFromManyThreads) {
  Mutex mutex;
  int counter = 0;
  Thread threads[4];
  for (Thread& t : threads) {
    t.start([&] {
      for (int i = 0; i < 2000; ++i) {
        MutexLock lock(mutex);
        ++counter;
      }
    });
  }
  for (Thread& t : threads) t.join();
  // 4 threads times 2000 increments; a lost update would leave less.
  EXPECT_EQ(counter, 8000);
}

}  // namespace
}  // namespace quillora::os
