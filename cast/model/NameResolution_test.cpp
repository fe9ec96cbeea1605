// A host name looked up on a worker thread under a 3-s limit on a clock the test sets:
// the answer arrives by polling, a name service that does not answer in time is a
// failure, and its late answer is dropped. Runs under ThreadSanitizer.
#include "cast/model/NameResolution.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "os/AwaitTestSupport.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::cast {
namespace {

using State = NameResolution::State;

// A name service the test answers for by hand.
class ScriptedNames {
 public:
  NameResolution::Resolve resolver() {
    return [this](const std::string& host, uint32_t* address) {
      std::unique_lock<std::mutex> lock(mutex_);
      asked_ = host;
      changed_.wait(lock, [this] { return released_; });
      ++answered_;
      if (host == "board-pc") *address = 0x7F000002u;
      return host == "board-pc";
    };
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
  }
  std::string asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int answered_ = 0;
  std::string asked_;
};

State pollUntilDone(NameResolution& r, uint32_t* address) {
  State s = State::kPending;
  quillora::testsupport::awaitTrue([&] { return (s = r.poll(address)) != State::kPending; });
  return s;
}

TEST(NameResolutionTest, AnswersArriveByPolling) {
  net::testsupport::ManualClock clock(1000);
  struct Case {
    const char* host;
    State expected;
    uint32_t address;
  } cases[] = {{"board-pc", State::kResolved, 0x7F000002u}, {"nowhere", State::kFailed, 0}};
  for (const Case& c : cases) {
    ScriptedNames names;
    NameResolution r(names.resolver(), clock);
    EXPECT_EQ(r.poll(nullptr), State::kIdle);
    ASSERT_TRUE(r.start(c.host));
    EXPECT_FALSE(r.start("again"));  // one at a time
    uint32_t address = 0;
    EXPECT_EQ(r.poll(&address), State::kPending);
    names.release();
    EXPECT_EQ(pollUntilDone(r, &address), c.expected) << c.host;
    if (c.expected == State::kResolved) {
      EXPECT_EQ(address, c.address);
    }
    EXPECT_EQ(r.poll(&address), State::kIdle);  // reported once
    EXPECT_EQ(names.asked(), c.host);
  }
}

TEST(NameResolutionTest, ANameServiceSilentForThreeSecondsIsAFailureAndItsLateAnswerIsDropped) {
  net::testsupport::ManualClock clock(0xFFFFF000u);  // across a wrap of the tick
  ScriptedNames names;
  NameResolution r(names.resolver(), clock);
  ASSERT_TRUE(r.start("board-pc"));
  uint32_t address = 0;
  clock.advance(NameResolution::kLimitMs - 1);
  EXPECT_EQ(r.poll(&address), State::kPending);
  clock.advance(1);
  EXPECT_EQ(r.poll(&address), State::kFailed);
  EXPECT_EQ(r.poll(&address), State::kIdle);
  names.release();
  ASSERT_TRUE(quillora::testsupport::awaitTrue([&] { return names.answered() == 1; }));
  EXPECT_EQ(r.poll(&address), State::kIdle);
  EXPECT_EQ(address, 0u);

  // The next lookup starts afresh.
  ASSERT_TRUE(r.start("board-pc"));
  EXPECT_EQ(pollUntilDone(r, &address), State::kResolved);
  EXPECT_EQ(address, 0x7F000002u);
}

// Lookups given up on while their name service is still silent end alone and are joined
// once they answer: no thread is left behind (ThreadSanitizer reports one that is).
TEST(NameResolutionTest, LookupsGivenUpOnAreJoinedOnceTheyAnswer) {
  net::testsupport::ManualClock clock(0);
  ScriptedNames names;
  NameResolution r(names.resolver(), clock);
  uint32_t address = 0;
  for (const char* host : {"board-pc", "other-pc"}) {
    ASSERT_TRUE(r.start(host));
    clock.advance(NameResolution::kLimitMs);
    EXPECT_EQ(r.poll(&address), State::kFailed) << host;
  }
  EXPECT_EQ(r.abandoned(), 2u);
  names.release();
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] {
    r.poll(&address);
    return r.abandoned() == 0;
  }));
  EXPECT_EQ(names.answered(), 2);
  EXPECT_EQ(address, 0u) << "late answers are dropped";
}

}  // namespace
}  // namespace quillora::cast
