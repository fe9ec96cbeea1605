/*
 * Drives the counters and the serving loop without an encoder: events are raised through onEvent,
 * and lambdas stand in for feeding a picture and collecting an output. The checks compare what
 * serveEncoderWork reports with what the lambdas saw and with the counts still pending. The last
 * test adds real threads, so that raising and taking overlap.
 */
#include "platform/record/media/EncoderEventCounts.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillora::media {
namespace {

TEST(EncoderEventCounts, EachEventTypeCountsAndSignalsAsItShould) {
  struct Case {
    uint32_t type;
    EncoderEventCounts::Signal signal;
    uint32_t needInput;
    uint32_t haveOutput;
  };
  // Plain numbers instead of the class's constants, so a changed constant fails here.
  const Case cases[] = {
      {601, EncoderEventCounts::Signal::kWork, 1, 0},
      {602, EncoderEventCounts::Signal::kWork, 0, 1},
      {603, EncoderEventCounts::Signal::kDrain, 0, 0},
      {999, EncoderEventCounts::Signal::kNone, 0, 0},
      {0, EncoderEventCounts::Signal::kNone, 0, 0},
  };
  for (const Case& c : cases) {
    // Fresh counters for each case, so the expected counts are those of a single event.
    EncoderEventCounts counts;
    EXPECT_EQ(counts.onEvent(c.type), c.signal) << c.type;
    EXPECT_EQ(counts.needInput(), c.needInput) << c.type;
    EXPECT_EQ(counts.haveOutput(), c.haveOutput) << c.type;
  }
}

// Two requests before the thread wakes share one signal: that one wake serves both.
TEST(EncoderEventCounts, OneWakeServesEveryPendingRequest) {
  EncoderEventCounts counts;
  counts.onEvent(601);
  counts.onEvent(601);
  counts.onEvent(602);
  int fed = 0;
  int collected = 0;
  // This feed never refuses, so the loop ends only when needInput() reaches 0: one output is
  // collected, then two inputs are fed.
  const ServedWork served = serveEncoderWork(counts, [&] { return ++fed, true; }, [&] { ++collected; });
  EXPECT_EQ(served.inputs, 2u);
  EXPECT_EQ(served.outputs, 1u);
  EXPECT_EQ(fed, 2);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(counts.needInput(), 0u);
  EXPECT_FALSE(counts.takeNeedInput());
  EXPECT_FALSE(counts.takeHaveOutput());
}

// An encoder that answers each input at once with an output and a new request: every
// output is collected before the next input, not left behind the requests.
TEST(EncoderEventCounts, OutputsArrivingWhileFeedingAreCollectedBeforeTheNextInput) {
  EncoderEventCounts counts;
  counts.onEvent(601);
  int pictures = 10;
  std::vector<char> order;
  const ServedWork served = serveEncoderWork(
      counts,
      [&] {
        // The refusal is what ends the loop: each successful feed raises another request, so the
        // pending count never falls to 0 by itself.
        if (pictures == 0) return false;
        --pictures;
        order.push_back('i');
        // Raised inside feed, before the loop takes the request being served: the count goes from
        // 1 to 2, then back to 1.
        counts.onEvent(602);
        counts.onEvent(601);
        return true;
      },
      [&] { order.push_back('o'); });
  EXPECT_EQ(served.inputs, 10u);
  EXPECT_EQ(served.outputs, 10u);
  // Ten inputs and ten outputs alternate, with inputs at the even positions; two inputs in a row
  // would break the pattern.
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i % 2 == 0 ? 'i' : 'o') << i;
  EXPECT_EQ(counts.needInput(), 1u) << "the last request waits for a picture";
}

// With no picture to give, the request waits for the next wake (a time-out included).
TEST(EncoderEventCounts, AnInputWithNothingToFeedStaysPending) {
  EncoderEventCounts counts;
  counts.onEvent(601);
  counts.onEvent(601);
  int pictures = 1;
  auto feed = [&] { return pictures > 0 ? (--pictures, true) : false; };
  // The first call feeds the only picture and is refused at the second, so one of the two requests
  // remains.
  EXPECT_EQ(serveEncoderWork(counts, feed, [] {}).inputs, 1u);
  EXPECT_EQ(counts.needInput(), 1u);
  pictures = 5;
  // Five pictures but a single request: the requests limit this wake, and four pictures stay.
  EXPECT_EQ(serveEncoderWork(counts, feed, [] {}).inputs, 1u);
  EXPECT_EQ(counts.needInput(), 0u);
  EXPECT_EQ(pictures, 4);
}

TEST(EncoderEventCounts, TenThousandRequestsBeforeTheThreadWakes) {
  EncoderEventCounts counts;
  for (int i = 0; i < 10'000; ++i) counts.onEvent(601);
  uint32_t fed = 0;
  EXPECT_EQ(serveEncoderWork(counts, [&] { return ++fed, true; }, [] {}).inputs, 10'000u);
  EXPECT_EQ(fed, 10'000u);
  EXPECT_EQ(counts.needInput(), 0u);
}

// Four work-queue threads raise events while the capture thread serves: nothing is lost
// or served twice.
TEST(EncoderEventCounts, FourRaisingThreadsAndOneServingThread) {
  constexpr uint32_t kEach = 20'000;
  EncoderEventCounts counts;
  std::atomic<uint32_t> drains{0};
  std::vector<std::thread> raisers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives the joins below.
    raisers.emplace_back([&, t] {
      for (uint32_t i = 0; i < kEach; ++i) {
        counts.onEvent(i % 2 == 0 ? 601 : 602);
        // Each thread hits its own remainder 20 times in 20,000 rounds, so the four raise 80
        // drains among the counted events.
        if (i % 1000 == static_cast<uint32_t>(t)) {
          if (counts.onEvent(603) == EncoderEventCounts::Signal::kDrain) drains.fetch_add(1);
        }
      }
    });
  }
  // Plain integers suffice: the server thread alone changes them, and they are read here after its
  // join.
  uint32_t inputs = 0;
  uint32_t outputs = 0;
  std::thread server([&] {
    // Each raiser sends 10,000 events of either kind, so four give 40,000, which is 2 * kEach.
    while (inputs < 2 * kEach || outputs < 2 * kEach) {
      const ServedWork served = serveEncoderWork(counts, [] { return true; }, [] {});
      inputs += served.inputs;
      outputs += served.outputs;
      if (served.inputs == 0 && served.outputs == 0) std::this_thread::yield();
    }
  });
  for (std::thread& raiser : raisers) raiser.join();
  server.join();
  EXPECT_EQ(inputs, 2 * kEach);
  EXPECT_EQ(outputs, 2 * kEach);
  EXPECT_EQ(counts.needInput(), 0u);
  EXPECT_EQ(counts.haveOutput(), 0u);
  EXPECT_EQ(drains.load(), 4u * (kEach / 1000));
}

}  // namespace
}  // namespace quillora::media
