// Stroke notifications through the handler dispatcher: reports made on any thread reach the
// view on its UI thread, repeated updates collapse, a stroke is reported released once, and
// a view does with a finished stroke what the board views do.
#include "platform/stroke/engine/StrokeNotifyHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::FakeView;
using testsupport::RecordingStroke;
using testsupport::StrokeRig;

// The level of each "update L ..." call, in order.
std::vector<int> updateLevels(const FakeView& view) {
  std::vector<int> levels;
  for (const std::string& call : view.calls) {
    // Calls read like "update 256 empty". The prefix is seven characters, so substr(7) starts at
    // the number, and stoi stops at the space after it.
    if (call.rfind("update ", 0) == 0) levels.push_back(std::stoi(call.substr(7)));
  }
  return levels;
}

TEST(StrokeNotifyUpdate, UpdatesWaitingForTheUIThreadCollapseByLevel) {
  struct Case {
    const char* what;
    std::vector<int> posted;
    // Levels come in the order they were first posted: 3, 256, 3, 256 is delivered as 3, 256,
    // because the repeats find their level's flag already set.
    std::vector<int> delivered;
  };
  const Case kCases[] = {
      {"ten of level 3", {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {3}},
      {"3 and 256", {3, 256}, {3, 256}},
      {"3, 256, 3, 256", {3, 256, 3, 256}, {3, 256}},
      {"three contacts", {0, 255, 0, 7}, {0, 255, 7}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    StrokeRig rig;
    Ptr<RecordingStroke> stroke = rig.stroke(700);
    // Posted by another thread, as the worker does, before the UI thread runs.
    std::thread worker([&] {
      for (int level : c.posted) rig.view.notifyUpdate(stroke.get(), level, -1);
    });
    // Joined before the wakes run, so every post falls before the first delivery. A delivery in
    // between would clear the level's flag, and a repeat would then be posted as a second update.
    worker.join();
    rig.dispatcher.runWakes();
    EXPECT_EQ(updateLevels(rig.view), c.delivered);

    rig.view.calls.clear();
    // TRUE shows that dispatchUpdate cleared the level's flag on delivery; otherwise each level
    // could be posted only once per stroke.
    EXPECT_TRUE(rig.view.notifyUpdate(stroke.get(), c.posted[0], -1)) << "delivered, the level posts again";
    rig.dispatcher.runWakes();
    EXPECT_EQ(updateLevels(rig.view), std::vector<int>{c.posted[0]});
  }
}

TEST(StrokeNotifyUpdate, NothingIsPostedForAFreedStrokeOrALevelOutOfRange) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  // 256, the overall level, is the last valid one, so 257 and -1 are the nearest values outside
  // the range on either side.
  EXPECT_FALSE(rig.view.notifyUpdate(stroke.get(), 257, -1));
  EXPECT_FALSE(rig.view.notifyUpdate(stroke.get(), -1, -1));
  EXPECT_FALSE(rig.view.notifyUpdate(nullptr, 3, -1));
  stroke->free();
  // Anything that free() queued is delivered here, so the zero wakes expected at the end speak
  // only for the refused call.
  rig.dispatcher.runWakes();
  rig.view.calls.clear();
  EXPECT_FALSE(rig.view.notifyUpdate(stroke.get(), 3, -1));
  EXPECT_EQ(rig.dispatcher.pendingWakes(), 0u);
}

TEST(StrokeNotifyUpdate, AnUpdateThatCannotBePostedLeavesItsLevelFree) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  // With the wake failing, the post fails after notifyUpdate has already set the level's flag,
  // which is the path that must set it back to 0.
  rig.dispatcher.wakeSucceeds = false;
  EXPECT_FALSE(rig.view.notifyUpdate(stroke.get(), 3, -1));
  rig.dispatcher.wakeSucceeds = true;
  EXPECT_TRUE(rig.view.notifyUpdate(stroke.get(), 3, -1)) << "else level 3 would never be redrawn again";
  rig.dispatcher.runWakes();
  EXPECT_EQ(updateLevels(rig.view), std::vector<int>{3});
}

TEST(StrokeNotifyUpdate, ADelayedUpdateArrivesOnTheTimer) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  rig.worker->postUpdate(stroke.get(), 0, 50);
  rig.dispatcher.runWakes();
  EXPECT_TRUE(rig.view.calls.empty());
  // The dispatcher's time moves only by hand. Exactly the 50 ms of the delay pass, so the update
  // has to be due at its deadline and not just after it.
  rig.dispatcher.now += 50;
  rig.dispatcher.onTimer();
  EXPECT_EQ(updateLevels(rig.view), std::vector<int>{0});
}

// The stroke's onUpdated follows the view's redraw only when no newer update of the level
// was posted meanwhile (the worker went on rendering): that redraw is stale already.
TEST(StrokeNotifyUpdate, OnUpdatedIsSkippedWhenANewerUpdateOfTheLevelIsPosted) {
  struct CountingStroke : RecordingStroke {
    using RecordingStroke::RecordingStroke;
    int onUpdated(int level) override {
      levels.push_back(level);
      // Differs from the view's 0, so the value dispatchUpdate returns tells whether it ended with
      // the view's redraw or went on to onUpdated.
      return 7;
    }
    std::vector<int> levels;
  };
  struct RenderingOnView : FakeView {
    using FakeView::FakeView;
    int Stroke_OnUpdate(Stroke* stroke, int level) override {
      FakeView::Stroke_OnUpdate(stroke, level);
      // Runs inside dispatchUpdate, after the flag was cleared, so the post succeeds and the flag
      // is set again when dispatchUpdate looks at it. With postAgain at 1 only the first redraw
      // posts; later ones would otherwise post without end.
      if (postAgain-- > 0) notifyUpdate(stroke, level, -1);
      return 0;
    }
    int postAgain = 1;
  };
  // Must exist before the view, whose Handler base registers with the current dispatcher when it
  // is constructed.
  testsupport::UiDispatcher dispatcher;
  testsupport::FakeClock clock;
  RenderingOnView view(16, 16);
  Ptr<StrokeWorker> worker(new StrokeWorker(&view, StrokeWorker::kPenWorker, &clock));
  Ptr<CountingStroke> stroke = Stroke::make<CountingStroke>(worker.get(), 16, 16, 700);

  EXPECT_EQ(view.dispatchUpdate(stroke.get(), 4), 0) << "the view's result";
  EXPECT_TRUE(stroke->levels.empty());
  // Delivers the update posted during the first redraw. No newer one follows this time, so
  // onUpdated(4) runs.
  dispatcher.runWakes();
  EXPECT_EQ(stroke->levels, std::vector<int>{4});
  EXPECT_EQ(view.dispatchUpdate(stroke.get(), 5), 7) << "the stroke's result";
  // The stroke is freed first and the worker then detached while the view still exists, the same
  // order as in StrokeRig's destructor.
  stroke->free();
  worker->detachNotify();
}

TEST(StrokeNotifyStroke, AStrokeIsReportedReleasedOnce) {
  struct Case {
    const char* what;
    std::vector<BOOL> reports;
    std::vector<std::string> heard;
  };
  const Case kCases[] = {
      {"released twice", {TRUE, TRUE}, {"stroke 1"}},
      {"an intermediate result, then released", {FALSE, TRUE}, {"stroke 0", "stroke 1"}},
      {"released, then an intermediate result", {TRUE, FALSE}, {"stroke 1"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    StrokeRig rig;
    Ptr<RecordingStroke> stroke = rig.stroke(700);
    // Reported from another thread so that the reports wait in the queue; on the UI thread they
    // would reach the view at once. In the last case the intermediate result is refused because
    // the stroke is already marked released.
    std::thread worker([&] {
      for (BOOL released : c.reports) rig.view.notifyStroke(stroke.get(), released);
    });
    worker.join();
    rig.dispatcher.runWakes();
    std::vector<std::string> heard;
    for (const std::string& call : rig.view.calls) {
      if (call.rfind("stroke ", 0) == 0) heard.push_back(call);
    }
    EXPECT_EQ(heard, c.heard);
  }
  StrokeRig rig;
  EXPECT_FALSE(rig.view.notifyStroke(nullptr, TRUE));
}

TEST(StrokeNotifyStroke, AReportOnTheUIThreadReachesTheViewBeforeTheCallReturns) {
  StrokeRig rig;
  Ptr<RecordingStroke> stroke = rig.stroke(700);
  rig.worker->reportStroke(stroke.get(), FALSE);  // the select tool's intermediate result
  // No wakes have been run, so these calls were made inside reportStroke. Nothing was rendered, so
  // the box is empty and both draws are skipped; "free" is absent because the report is not a
  // release.
  EXPECT_EQ(rig.view.strokeCalls(), (std::vector<std::string>{"stroke 0", "commit", "take 256 empty", "repaint"}));
  EXPECT_EQ(stroke->commits(), 1);
  EXPECT_FALSE(stroke->isReleased());
  rig.worker->reportUpdate(stroke.get(), 9);
  EXPECT_EQ(rig.view.calls.back(), "update 9 empty");
  EXPECT_EQ(rig.dispatcher.pendingWakes(), 0u) << "nothing went through the queue";
}

void savePicture(const bitmap::wBitmap32& ink, const IRect& box, const char* path) {
  // The ink over white, with the box the view redrew at the release in light red.
  std::vector<uint32_t> pixels(static_cast<size_t>(ink.width()) * static_cast<size_t>(ink.height()));
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      const uint32_t p = ink.row(y)[x];
      const uint32_t a = p >> 24;
      // Blends a channel with white by its alpha: alpha 0 gives 255, alpha 255 the colour itself,
      // and a black channel at alpha 128 gives 255 * 127 / 255 = 127.
      auto channel = [&](int shift) { return ((p >> shift & 0xFF) * a + 255 * (255 - a)) / 255 << shift; };
      uint32_t out = 0xFF000000 | channel(16) | channel(8) | channel(0);
      // The box's right and bottom are exclusive, so its last column and row are right - 1 and
      // bottom - 1.
      const bool frame = (x == box.left || x == box.right - 1) && y >= box.top && y < box.bottom;
      const bool frameRow = (y == box.top || y == box.bottom - 1) && x >= box.left && x < box.right;
      // The frame is drawn only where there is no ink, so it never hides part of the stroke.
      if ((frame || frameRow) && a == 0) out = 0xFFF08080;
      pixels[static_cast<size_t>(y) * static_cast<size_t>(ink.width()) + static_cast<size_t>(x)] = out;
    }
  }
  document::ZlibPngCodec codec;
  Bytes png;
  ASSERT_TRUE(codec.encode(pixels.data(), ink.width(), ink.height(), ink.width(), png).ok());
  std::FILE* file = std::fopen(path, "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(png.data(), 1, static_cast<size_t>(png.size()), file), static_cast<size_t>(png.size()));
  std::fclose(file);
}

// The road of one stroke: input on the UI thread, rendering on the worker thread, updates
// redrawn by the view, and at the release the view's sequence: commit, take the overall
// box, draw both layers, free, repaint. Saved as "stroke_road.png".
TEST(StrokeNotifyRoad, TheViewCommitsTakesTheBoxDrawsItsLayersFreesAndRepaints) {
  StrokeRig rig(160, 120);
  Ptr<RecordingStroke> stroke = rig.stroke(500);
  rig.view.toolStroke = stroke;
  const uint32_t t = rig.clock.now();
  // Two contacts at once: a wave and a slanting line.
  size_t points = 0;
  for (int i = 0; i <= 24; ++i) {
    const float x = 14.0f + static_cast<float>(i) * 5.5f;
    // A triangle wave with a period of eight steps: y climbs from 40 at i = 0 to 62 at i = 4 and
    // falls back to 40 at i = 8. At i = 6 it is 40 + 22 * 2 / 4 = 51.
    const float wave = 40.0f + 22.0f * static_cast<float>((i % 8 < 4) ? i % 4 : 4 - i % 4) / 4.0f;
    if (i == 0) {
      stroke->down(1, x, wave, -1, t);
      stroke->down(2, x, 100.0f, -1, t);
    } else if (i == 24) {
      stroke->up(1, x, wave, -1, t + 10);
      stroke->up(2, x, 100.0f - static_cast<float>(i) * 2.5f, -1, t + 10);
    } else {
      stroke->move(1, x, wave, -1, t);
      stroke->move(2, x, 100.0f - static_cast<float>(i) * 2.5f, -1, t);
    }
    points += 2;
    if (i % 6 == 0) rig.dispatcher.runWakes();  // the UI thread redraws meanwhile
  }
  ASSERT_TRUE(stroke->awaitRendered(points));
  // The last contact lifts at t + 10 and the release delay is 500, so the worker should now be
  // waiting for t + 510. Once it waits there, its rendering is behind it and the updates can be
  // collected.
  ASSERT_TRUE(rig.clock.awaitDeadline(t + 510));
  rig.dispatcher.runWakes();
  IRect redrawn;
  for (const std::string& call : rig.view.calls) {
    int level, l, tp, r, b;
    // Five values are read only from a call with a real box; "update 1 empty" yields one and is
    // skipped. The union covers all that was redrawn while the stroke was live.
    if (std::sscanf(call.c_str(), "update %d %d,%d,%d,%d", &level, &l, &tp, &r, &b) == 5) redrawn.unite(IRect(l, tp, r, b));
  }
  ASSERT_FALSE(redrawn.isEmpty());
  EXPECT_EQ(rig.view.strokeReports(), 0);

  rig.view.calls.clear();
  rig.clock.set(t + 510);
  // A wait without a deadline means the worker has dealt with the release and has nothing more to
  // time, so its report is queued before the wakes run.
  ASSERT_TRUE(rig.clock.awaitIdle());
  rig.dispatcher.runWakes();
  // The overall box must still cover the whole stroke although the live updates already took the
  // contacts' own boxes. Comparing the full list also catches a late update or a second release.
  const std::vector<std::string> kSequence{"stroke 1",  "commit", "take 256 " + testsupport::boxText(redrawn),
                                           "draw 0x80", "draw 1", "free",
                                           "repaint"};
  EXPECT_EQ(rig.view.calls, kSequence);
  EXPECT_EQ(stroke->commits(), 1);
  EXPECT_TRUE(stroke->isFreed());
  EXPECT_EQ(rig.view.toolStroke, nullptr) << "the view let go of its tool stroke";

  // The committed ink lies inside the box, and both contacts left ink.
  const bitmap::wBitmap32& ink = *rig.view.ink();
  int inked = 0;
  for (int y = 0; y < ink.height(); ++y) {
    for (int x = 0; x < ink.width(); ++x) {
      if (ink.row(y)[x] == 0) continue;
      ++inked;
      EXPECT_TRUE(x >= redrawn.left && x < redrawn.right && y >= redrawn.top && y < redrawn.bottom) << x << "," << y;
    }
  }
  // Without a minimum, the loop above would also pass on an empty bitmap.
  EXPECT_GT(inked, 500);
  // Both contacts start at x = 14, the wave at y = 40 and the line at y = 100. Their ends could
  // not tell them apart, since both finish at (146, 40).
  EXPECT_NE(ink.row(40)[14], 0u);
  EXPECT_NE(ink.row(100)[14], 0u);
  savePicture(ink, redrawn, "stroke_road.png");
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
