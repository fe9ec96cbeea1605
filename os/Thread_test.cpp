#include "os/Thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <pthread.h>
#include <sys/resource.h>

#include <cerrno>
#endif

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

// What the failure report was told, for the test that installs it.
std::mutex gReportsMutex;
std::vector<std::string> gReports;

void recordReport(const char* what) {
  std::lock_guard<std::mutex> lock(gReportsMutex);
  gReports.emplace_back(what);
}

TEST(Thread, ExceptionEndsOnlyItsThreadAndIsReported) {
  struct Case {
    const char* what;
    std::function<void()> body;
    const char* report;
  };
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
      {"anything else", [] { throw 42; }, "unknown exception"},
  };
  Thread::setFailureReport(recordReport);
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> lock(gReportsMutex);
      gReports.clear();
    }
    Thread thread;
    int after = 0;
    ASSERT_TRUE(thread.start([&] {
      c.body();
      after = 1;
    })) << c.what;
    thread.join();
    EXPECT_EQ(after, 0) << c.what;
    EXPECT_FALSE(thread.running()) << c.what;
    {
      std::lock_guard<std::mutex> lock(gReportsMutex);
      EXPECT_EQ(gReports, std::vector<std::string>{c.report}) << c.what;
    }
    // The object is usable again, like after a body that returned.
    int runs = 0;
    ASSERT_TRUE(thread.start([&] { ++runs; })) << c.what;
    thread.join();
    EXPECT_EQ(runs, 1) << c.what;
  }
  Thread::setFailureReport(nullptr);
}

#if defined(__GLIBC__)
// The default stack size of new threads made larger than any address space: no thread
// can be created while it is in force.
class NoThreadCanBeCreated {
 public:
  NoThreadCanBeCreated() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, size_t{1} << 62);
    applied_ = pthread_setattr_default_np(&huge) == 0;
    pthread_attr_destroy(&huge);
  }
  ~NoThreadCanBeCreated() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  bool applied() const { return applied_; }

 private:
  pthread_attr_t saved_;
  bool applied_;
};

TEST(Thread, ThreadThatCannotBeCreatedIsReportedAsFalse) {
  Thread thread;
  int runs = 0;
  {
    NoThreadCanBeCreated limit;
    ASSERT_TRUE(limit.applied());
    EXPECT_FALSE(thread.start([&] { ++runs; }));
    EXPECT_FALSE(thread.running());
  }
  ASSERT_TRUE(thread.start([&] { ++runs; }));
  thread.join();
  EXPECT_EQ(runs, 1);
}
// Raising asks the kernel for a short slice and keeps what else the thread was given: a
// thread niced down stays niced down, raised and lowered again.
TEST(Thread, RaisingAndLoweringKeepTheThreadsNiceValue) {
  Thread thread;
  std::vector<int> nices;
  std::vector<uint32_t> errors;
  ASSERT_TRUE(thread.start([&] {
    const id_t self = static_cast<id_t>(Thread::currentId());
    setpriority(PRIO_PROCESS, self, 5);
    nices.push_back(getpriority(PRIO_PROCESS, self));
    errors.push_back(Thread::setCurrentRaised(true));
    nices.push_back(getpriority(PRIO_PROCESS, self));
    errors.push_back(Thread::setCurrentRaised(false));
    nices.push_back(getpriority(PRIO_PROCESS, self));
  }));
  thread.join();
  if (errors[0] == ENOSYS || errors[0] == EPERM) GTEST_SKIP() << "no scheduling attributes here: " << errors[0];
  EXPECT_EQ(nices, (std::vector<int>{5, 5, 5}));
  EXPECT_EQ(errors, (std::vector<uint32_t>{0, 0}));
}

#endif

}  // namespace
}  // namespace quillora::os
