// The stroke worker on its real thread, timed by a clock the test moves: when a stroke is
// reported released, what the view hears and on which path, the lock order between a
// stroke and its worker, the view mapping and the one-entry cache.
#include "platform/stroke/engine/StrokeWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/CountMutex.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/stroke/engine/ViewStrokeWorkers.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::FakeClock;
using testsupport::UiDispatcher;
using testsupport::FakeView;
using testsupport::RecordingStroke;
using testsupport::StrokeRig;
using testsupport::Watchdog;

const std::string kTimeout = "I Strk: ~~~~~~~~~~~~~~~~ WorkThread(1) WAIT_TIMEOUT";
const std::string kRequested = "I Strk: ~~~~~~~~~~~~~~~~ WorkThread(1) bStrokeRelease";
const std::string kWaitBegins = "I StrokeWorker: (1) ReleaseStroke wait";
const std::string kWaitEnds = "I StrokeWorker: (1) ReleaseStroke exit";

TEST(StrokeWorkerRelease, AfterTheDelayWithoutInputTheViewHearsOnceAndANewDownBeforeItContinues) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  const uint32_t t0 = rig.clock.now();
  stroke->down(1, 10, 10, -1, t0);
  stroke->up(1, 14, 10, -1, t0 + 10);
  ASSERT_TRUE(stroke->awaitRendered(2));
  ASSERT_TRUE(rig.clock.awaitDeadline(t0 + 710)) << "the delay counts from the up";

  rig.clock.set(t0 + 510);
  ASSERT_TRUE(rig.clock.awaitDeadline(t0 + 710));
  stroke->down(1, 20, 10, -1, t0 + 510);  // 500 ms after the up: the same stroke goes on
  ASSERT_TRUE(stroke->awaitRendered(3));
  ASSERT_TRUE(rig.clock.awaitIdle()) << "a contact is down: no limit";
  stroke->up(1, 24, 10, -1, t0 + 520);
  ASSERT_TRUE(stroke->awaitRendered(4));
  ASSERT_TRUE(rig.clock.awaitDeadline(t0 + 1220));

  rig.clock.set(t0 + 1219);
  ASSERT_TRUE(rig.clock.awaitDeadline(t0 + 1220));
  EXPECT_FALSE(stroke->isReleased()) << "1 ms early";
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 0);

  rig.clock.set(t0 + 1220);
  ASSERT_TRUE(rig.clock.awaitIdle());
  EXPECT_TRUE(stroke->isReleased());
  rig.clock.set(t0 + 9000);
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 1);
  EXPECT_EQ(rig.trace.count(kTimeout), 1);
  EXPECT_EQ(stroke->rendered().size(), 4u);
}

TEST(StrokeWorkerRelease, DelayZeroReleasesOnTheFirstWakeAfterTheLastUp) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(0);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 10, -1, t);
  stroke->down(2, 30, 10, -1, t);
  stroke->up(1, 10, 10, -1, t);
  ASSERT_TRUE(stroke->awaitRendered(3));
  ASSERT_TRUE(rig.clock.awaitIdle());
  EXPECT_FALSE(stroke->isReleased()) << "contact 2 is still down";
  stroke->up(2, 30, 10, -1, t);
  ASSERT_TRUE(stroke->awaitRendered(4));
  ASSERT_TRUE(rig.clock.awaitIdle());
  EXPECT_TRUE(stroke->isReleased());
  EXPECT_EQ(rig.trace.count(kTimeout), 1);
}

TEST(StrokeWorkerRelease, ReleaseStrokeWithWaitEndsAContactThatIsStillDown) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  stroke->down(1, 10, 10, -1, rig.clock.now());
  ASSERT_TRUE(stroke->awaitRendered(1));
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.trace.take();

  rig.worker->ReleaseStroke(TRUE);
  EXPECT_TRUE(stroke->isReleased()) << "set by the worker thread before it posts";
  // The worker thread's line may come before the waiting one's first.
  std::vector<std::string> traces = rig.trace.take();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back(), kWaitEnds);
  std::sort(traces.begin(), traces.end());
  EXPECT_EQ(traces, (std::vector<std::string>{kRequested, kWaitEnds, kWaitBegins}));
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeCalls().front(), "stroke 1");
  EXPECT_EQ(rig.view.strokeReports(), 1);
}

TEST(StrokeWorkerRelease, ReleaseStrokeWithWaitReturnsAtOnceWithNothingToRelease) {
  StrokeRig rig;
  Ptr<RecordingStroke> released = rig.stroke(700);
  rig.worker->ReleaseStroke(TRUE);
  ASSERT_TRUE(released->isReleased());
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.dispatcher.runWakes();
  const std::vector<std::string> kBothTraces{kWaitBegins, kWaitEnds};

  rig.trace.take();
  rig.worker->ReleaseStroke(TRUE);  // the bound stroke is released already
  EXPECT_EQ(rig.trace.take(), kBothTraces);

  released->free();
  rig.trace.take();
  rig.worker->ReleaseStroke(TRUE);  // no stroke bound
  ASSERT_TRUE(rig.clock.awaitIdle());
  std::vector<std::string> traces = rig.trace.take();
  EXPECT_EQ(traces, kBothTraces);
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 1) << "nothing more was reported";
}

// A release that cannot be posted (the UI queue refuses it) is tried again; with the view
// waiting for it, its free reports it on the UI thread.
TEST(StrokeWorkerRelease, AReleaseThatCannotBePostedIsNotLost) {
  StrokeRig rig;
  Ptr<RecordingStroke> timed = rig.stroke(0);
  rig.dispatcher.wakeSucceeds = false;
  const uint32_t t = rig.clock.now();
  timed->down(1, 10, 10, -1, t);
  timed->up(1, 12, 10, -1, t);
  ASSERT_TRUE(timed->awaitRendered(2));
  ASSERT_TRUE(rig.clock.awaitDeadline(t + StrokeWorker::kReportRetryMs));
  EXPECT_FALSE(timed->isReleased()) << "the mark is given back";
  EXPECT_EQ(rig.trace.count("E Strk: WorkThread(1) release not posted, trying again"), 1);

  rig.dispatcher.wakeSucceeds = true;
  rig.clock.advance(StrokeWorker::kReportRetryMs);
  ASSERT_TRUE(rig.clock.awaitIdle());
  ASSERT_TRUE(timed->isReleased());
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 1);
  EXPECT_EQ(rig.view.strokeCalls().front(), "stroke 1");
  rig.view.calls.clear();

  Ptr<RecordingStroke> waited = rig.stroke(700);
  rig.dispatcher.wakeSucceeds = false;
  waited->down(1, 30, 30, -1, rig.clock.now());
  ASSERT_TRUE(waited->awaitRendered(1));
  rig.worker->ReleaseStroke(TRUE);  // returns once the report was tried, unposted
  waited->free();                   // the view's next step: the release reaches it at once
  EXPECT_TRUE(waited->isReleased());
  const std::vector<std::string> calls = rig.view.strokeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "stroke 1");
  EXPECT_EQ(rig.view.strokeReports(), 1);
  rig.dispatcher.wakeSucceeds = true;
  rig.clock.advance(StrokeWorker::kReportRetryMs);
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 1) << "reported once";
}

TEST(StrokeWorkerDrawing, EveryPointIsRenderedAndLiftingTheContactBringsBackTheReleaseDelay) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  const uint32_t t0 = rig.clock.now();
  stroke->down(1, 10, 10, -1, t0);
  ASSERT_TRUE(stroke->awaitRendered(1));
  // One at a time, each after the worker went back to waiting for it.
  for (size_t i = 1; i <= 20; ++i) {
    stroke->move(1, 10.0f + static_cast<float>(i), 10, -1, t0);
    ASSERT_TRUE(stroke->awaitRendered(i + 1)) << "point " << i;
  }
  stroke->up(1, 40, 10, -1, t0 + 10);
  ASSERT_TRUE(stroke->awaitRendered(22));
  ASSERT_TRUE(rig.clock.awaitDeadline(t0 + 710)) << "asleep until the delay from the up";
  rig.clock.set(t0 + 710);
  ASSERT_TRUE(rig.clock.awaitIdle());
  EXPECT_TRUE(stroke->isReleased());
}

TEST(StrokeWorkerDrawing, AReleaseRequestAndTheWorkersEndReachItWhileAContactIsDown) {
  Watchdog watchdog(std::chrono::seconds(120), "a worker with a contact down");
  {
    StrokeRig rig;
    Ptr<RecordingStroke> stroke = rig.stroke(700);
    stroke->down(1, 10, 10, -1, rig.clock.now());
    ASSERT_TRUE(stroke->awaitRendered(1));
    rig.worker->ReleaseStroke(TRUE);
    EXPECT_TRUE(stroke->isReleased());

    stroke = rig.stroke(700);
    stroke->down(2, 10, 10, -1, rig.clock.now());
    ASSERT_TRUE(stroke->awaitRendered(1));
  }  // the rig frees the stroke with its contact down and the worker's thread stops
}

TEST(StrokeWorkerBinding, ANewStrokeTakesTheWorkerAndThePreviousIsReportedReleased) {
  StrokeRig rig;
  Ptr<RecordingStroke> first = rig.stroke(700);
  first->down(1, 10, 10, -1, rig.clock.now());
  ASSERT_TRUE(first->awaitRendered(1));
  rig.worker->ReleaseStroke(FALSE);  // a tool change: no wait, and the next stroke at once

  Ptr<RecordingStroke> second = rig.stroke(700);
  EXPECT_TRUE(first->isReleased());
  EXPECT_FALSE(first->acceptsInput());
  second->down(2, 20, 20, -1, rig.clock.now());
  ASSERT_TRUE(second->awaitRendered(1));
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.view.strokeReports(), 1) << "the first stroke, once";
  EXPECT_FALSE(second->isReleased()) << "the request was the first stroke's";
  EXPECT_EQ(first->rendered().size(), 1u);
}

// The crop tool makes its stroke ahead of the first down, often right after the previous
// stroke was released without wait: that release's short wait used to end the new stroke
// too, before any input, and the drag that followed was lost.
TEST(StrokeWorkerBinding, AStrokeMadeAheadOfItsInputOutlivesThePreviousStrokesRelease) {
  StrokeRig rig;
  Ptr<RecordingStroke> first = rig.stroke(0);
  rig.worker->ReleaseStroke(FALSE);
  Ptr<RecordingStroke> second = rig.stroke(0);
  // Past the release's wait, whether the worker began it before or after the binding.
  rig.clock.advance(1000);
  ASSERT_TRUE(rig.clock.awaitIdle()) << "no input yet: no limit";
  rig.dispatcher.runWakes();
  EXPECT_TRUE(first->isReleased());
  EXPECT_FALSE(second->isReleased());
  second->down(1, 10, 10, -1, rig.clock.now());
  ASSERT_TRUE(second->awaitRendered(1));
  EXPECT_FALSE(second->isReleased());
}

// Lock order: the worker thread holds a stroke's render mutex while it asks its worker for
// an update; the view, called on the UI thread for a release or an update, takes the render
// mutex in its commit and its redraw. Both sides at once, many times.
class StrokeWorkerLockOrder : public ::testing::TestWithParam<bool> {};

TEST_P(StrokeWorkerLockOrder, ReleasesAndUpdatesFromBothSidesNeverDeadlock) {
  Watchdog watchdog(std::chrono::seconds(120), "the lock-order test");
  std::unique_ptr<CountMutexScope> counts;
  if (GetParam()) counts = std::make_unique<CountMutexScope>();
  {
    StrokeRig rig;
    for (int round = 0; round < 150; ++round) {
      Ptr<RecordingStroke> stroke = Stroke::make<RecordingStroke>(rig.worker.get(), rig.width, rig.height, 0);
      rig.view.toolStroke = stroke;
      const uint32_t t = rig.clock.now();
      stroke->down(1, 5, 5, -1, t);
      for (int i = 0; i < 20; ++i) {
        stroke->move(1, static_cast<float>(5 + i * 2 % 50), static_cast<float>(5 + i % 40), -1, t);
        rig.worker->reportUpdate(stroke.get(), 1);       // the view redraws at once
        rig.worker->reportStroke(stroke.get(), FALSE);   // an intermediate result, committed at once
        rig.dispatcher.runWakes();
      }
      stroke->up(1, 30, 30, -1, t);
      if (round % 2) rig.worker->ReleaseStroke(FALSE);  // the worker reports while the view frees
      stroke->free();
      rig.dispatcher.runWakes();
      rig.view.calls.clear();
      EXPECT_TRUE(stroke->isReleased());
    }
    rig.view.toolStroke = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(CountMutex, StrokeWorkerLockOrder, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "With" : "Without"; });

TEST(StrokeWorkerMapping, TheViewRectangleMapsOntoThePageAndAnEmptyOneGivesTheIdentity) {
  StrokeRig rig;
  struct Case {
    const char* what;
    int left, top, right, bottom;
    BOOL result;
    Matrix23 mapping;
  };
  const Case kCases[] = {
      {"a page twice the view", 100, 50, 500, 350, TRUE, Matrix23(2, 0, 0, 2, -200, -100)},
      {"zero height", 0, 0, 0, 100, FALSE, Matrix23()},
      {"zero width after a valid one", 10, 20, 10, 300, FALSE, Matrix23()},
      {"mirrored", 400, 0, 0, 300, TRUE, Matrix23(-2, 0, 0, 2, 800, 0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    rig.worker->setViewMapping(0, 0, 800, 600, 400, 300);
    EXPECT_EQ(rig.worker->setViewMapping(c.left, c.top, c.right, c.bottom, 800, 600), c.result);
    EXPECT_EQ(rig.worker->viewMapping(), c.mapping);
  }

  rig.worker->setViewMapping(0, 0, 400, 300, 800, 600);
  Ptr<RecordingStroke> before = rig.stroke(0);
  rig.worker->setViewMapping(0, 0, 800, 600, 800, 600);
  Ptr<RecordingStroke> after = rig.stroke(0);
  EXPECT_EQ(before->mapping(), Matrix23(2, 0, 0, 2, 0, 0)) << "a stroke keeps the mapping it was built with";
  EXPECT_EQ(after->mapping(), Matrix23());
}

TEST(StrokeWorkerCache, HoldsOneBitmapFoundByItsExactNameAndSize) {
  StrokeRig rig;
  StrokeWorker& worker = *rig.worker;
  Ptr<wCalcBitmap8> big = wCalcBitmap8::create(1024, 768);
  worker.setBitmap(L"wCalcBitmap8", big);
  struct Case {
    const wchar_t* name;
    int width, height;
    bool hit;
  };
  const Case kCases[] = {
      {L"wCalcBitmap8", 1024, 768, true}, {L"wCalcBitmap8", 800, 600, false}, {L"wCalcBitmap", 1024, 768, false},
      {L"wCalcBitmap8 ", 1024, 768, false}, {nullptr, 1024, 768, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(worker.getBitmap(c.name, c.width, c.height).get(), c.hit ? big.get() : nullptr);
  }

  // The tools' coverage bitmap: made and traced on a miss, then shared.
  const std::string kCreated = "I Normal: create calcBitmap";
  Ptr<wCalcBitmap8> made = ToolInfo::getCalcBitmap(&worker, 800, 600, "Normal");
  ASSERT_TRUE(made);
  EXPECT_EQ(rig.trace.count(kCreated), 1);
  EXPECT_EQ(ToolInfo::getCalcBitmap(&worker, 800, 600, "Normal").get(), made.get());
  EXPECT_EQ(rig.trace.count(kCreated), 1);
  EXPECT_EQ(JObject::refCount(big.get()), 1) << "the one entry was replaced";
  rig.trace.take();
  EXPECT_TRUE(ToolInfo::getCalcBitmap(&worker, 20, 22, nullptr));
  // The worker's own thread may trace meanwhile: only the bitmap's line counts here.
  for (const std::string& line : rig.trace.take()) {
    EXPECT_EQ(line.find("create calcBitmap"), std::string::npos) << "no trace without a category: " << line;
  }
}

TEST(ViewStrokeWorkers, ThreeWorkersShareTheMappingAndStopReportingWhenTheViewGoes) {
  testsupport::TraceLog trace;
  UiDispatcher dispatcher;
  FakeClock clock;
  FakeView view(32, 32);
  auto workers = std::make_unique<ViewStrokeWorkers>(&view, &clock);
  EXPECT_EQ(workers->pen()->id(), 1);
  EXPECT_EQ(workers->eraser()->id(), 10);
  EXPECT_EQ(workers->select()->id(), 20);
  EXPECT_TRUE(workers->setViewMapping(0, 0, 16, 16, 32, 32));
  for (StrokeWorker* w : {workers->pen(), workers->eraser(), workers->select()}) {
    EXPECT_EQ(w->viewMapping(), Matrix23(2, 0, 0, 2, 0, 0));
  }
  EXPECT_FALSE(workers->setViewMapping(0, 0, 16, 0, 32, 32));
  EXPECT_EQ(workers->select()->viewMapping(), Matrix23());

  // A stroke outlives the view's workers (as one in a queued report does).
  Ptr<StrokeWorker> kept = workers->pen();
  Ptr<RecordingStroke> stroke = Stroke::make<RecordingStroke>(kept.get(), 32, 32, 0);
  workers.reset();
  stroke->down(1, 5, 5, -1, clock.now());
  stroke->up(1, 6, 5, -1, clock.now());
  ASSERT_TRUE(stroke->awaitRendered(2));
  ASSERT_TRUE(clock.awaitIdle());
  stroke->free();
  EXPECT_EQ(dispatcher.pendingWakes(), 0u);
  EXPECT_TRUE(view.calls.empty());
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
