// The overlay's painting thread beside the routine that writes its progress: the
// painter sees only values the writer wrote, in order, and nothing is painted once
// stop has returned (the window it paints is about to go). Run under TSan too.
#include "main/dialogs/notedatabase/PaintLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace main {
namespace dialogs {
namespace {

using namespace std::chrono_literals;

TEST(PaintLoopTest, ThePainterReadsTheWritersProgressAndStopsBeforeStopReturns) {
  std::atomic<int32_t> progress{0};
  std::vector<int32_t> seen;  // the painting thread's only
  std::atomic<bool> stopped{false};
  std::atomic<int32_t> paintsAfterStop{0};
  std::atomic<int32_t> paints{0};
  PaintLoop loop;
  ASSERT_TRUE(loop.start(
      [&] {
        if (stopped.load()) ++paintsAfterStop;
        seen.push_back(progress.load());
        ++paints;
      },
      1ms));
  EXPECT_TRUE(loop.running());
  EXPECT_FALSE(loop.start([] {}, 1ms)) << "one thread at a time";
  // A loaded machine may start the thread late: the writes below begin once it painted.
  while (paints.load() == 0) std::this_thread::sleep_for(1ms);
  // The routine, on this thread, as the backup writes it.
  for (int32_t file = 0; file <= 4; ++file) {
    progress = file * 25;
    std::this_thread::sleep_for(3ms);
  }
  loop.stop();
  stopped = true;
  EXPECT_FALSE(loop.running());
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(paintsAfterStop.load(), 0);
  ASSERT_FALSE(seen.empty());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i] % 25, 0) << seen[i];
    if (i > 0) EXPECT_GE(seen[i], seen[i - 1]);
  }
  // Stopped twice, or never started: nothing happens.
  loop.stop();
  PaintLoop idle;
  idle.stop();
}

TEST(PaintLoopTest, StopDoesNotWaitOutTheLongPeriod) {
  std::atomic<int32_t> paints{0};
  PaintLoop loop;
  ASSERT_TRUE(loop.start([&] { ++paints; }, 60s));
  while (paints.load() == 0) std::this_thread::sleep_for(1ms);
  const auto begin = std::chrono::steady_clock::now();
  loop.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 30s) << "the wait ends at stop, not at the period";
  EXPECT_EQ(paints.load(), 1);
  // A stopped loop starts again.
  ASSERT_TRUE(loop.start([&] { ++paints; }, 1ms));
  while (paints.load() < 3) std::this_thread::sleep_for(1ms);
  loop.stop();
}

}  // namespace
}  // namespace dialogs
}  // namespace main
