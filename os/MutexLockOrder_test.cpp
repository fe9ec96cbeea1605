// ThreadSanitizer sees our locks held: two locks taken in both orders (by two threads,
// one after the other, so nothing deadlocks) are reported as a lock-order inversion.
// Built in the ThreadSanitizer build only; the inversion runs in a child process whose
// report is what the test expects.
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/EventLock.h"
#include "os/Mutex.h"
#include "os/Thread.h"

namespace quillora::os {
namespace {

template <class Lock>
void takeBoth(Lock& first, Lock& second) {
  first.lock();
  second.lock();
  second.unlock();
  first.unlock();
}

template <class Lock>
void invertOnce() {
  Lock a;
  Lock b;
  Thread thread;
  thread.start([&] { takeBoth(a, b); });
  thread.join();
  thread.start([&] { takeBoth(b, a); });
  thread.join();
}

// ThreadSanitizer ends a process that it reported on with an exit code of its own.
bool anyExit(int) { return true; }

class MutexLockOrderTest : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(MutexLockOrderTest, AnInversionOfTwoMutexesIsReported) {
  EXPECT_EXIT(
      {
        invertOnce<Mutex>();
        _exit(0);
      },
      anyExit, "lock-order-inversion");
}

TEST_F(MutexLockOrderTest, AnInversionOfTwoEventLocksIsReported) {
  EXPECT_EXIT(
      {
        invertOnce<EventLock>();
        _exit(0);
      },
      anyExit, "lock-order-inversion");
}

// Re-entry, a timed take that fails and one that succeeds, all in one order: nothing is
// reported (a report would fail this test's run).
TEST_F(MutexLockOrderTest, ReentryAndTimedTakesInOneOrderAreNotReported) {
  Mutex a;
  Mutex b;
  Thread thread;
  for (int round = 0; round < 2; ++round) {
    thread.start([&] {
      MutexLock outer(a);
      MutexLock again(a);
      if (b.tryLock(10)) b.unlock();
    });
    thread.join();
  }
  b.lock();
  bool takenWhileHeld = true;
  thread.start([&] {
    MutexLock outer(a);
    takenWhileHeld = b.tryLock(10);
    if (takenWhileHeld) b.unlock();
  });
  thread.join();
  b.unlock();
  EXPECT_FALSE(takenWhileHeld);
}

}  // namespace
}  // namespace quillora::os
