// The pacing of a repeated redraw: one frame armed at a time, due at the next multiple of
// the period, delivered by the dispatcher's timer, dropped with the pacer.
#include "platform/stroke/engine/FramePacer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::UiDispatcher;

TEST(FramePacer, TheNextFrameIsDueAtTheNextMultipleOfThePeriod) {
  struct Case {
    uint32_t now;
    uint32_t delay;
  };
  const Case kCases[] = {{1000, 50}, {1001, 49}, {1049, 1}, {1050, 50}, {0, 50}, {0xFFFFFFFFu, 5}};
  for (const Case& c : kCases) EXPECT_EQ(FramePacer::delayToNext(c.now, 50), c.delay) << c.now;
}

TEST(FramePacer, OneFrameIsArmedAtATimeAndRunsWhenItIsDue) {
  UiDispatcher dispatcher;
  dispatcher.now.store(1012);
  int frames = 0;
  std::unique_ptr<FramePacer> pacer;
  pacer.reset(new FramePacer(50, [&] {
    ++frames;
    pacer->schedule(dispatcher.now.load());  // the animation asks for the next one
  }));
  ASSERT_TRUE(pacer->schedule(1012));
  EXPECT_TRUE(pacer->schedule(1013)) << "already armed";
  EXPECT_TRUE(pacer->armed());
  dispatcher.now.store(1049);
  dispatcher.onTimer();
  EXPECT_EQ(frames, 0);
  dispatcher.now.store(1050);
  dispatcher.onTimer();
  EXPECT_EQ(frames, 1) << "one frame, not one per schedule";
  EXPECT_TRUE(pacer->armed());
  dispatcher.onTimer();
  EXPECT_EQ(frames, 1) << "the next is due at 1100";
  dispatcher.now.store(1100);
  dispatcher.onTimer();
  EXPECT_EQ(frames, 2);
  // Dropped with the pacer: nothing runs afterwards.
  pacer.reset();
  dispatcher.now.store(1200);
  dispatcher.onTimer();
  EXPECT_EQ(frames, 2);
}

TEST(FramePacer, WithoutADispatcherNothingIsArmed) {
  int frames = 0;
  FramePacer pacer(50, [&] { ++frames; });
  EXPECT_FALSE(pacer.schedule(0));
  EXPECT_FALSE(pacer.armed());
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
