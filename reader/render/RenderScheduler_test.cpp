#include "reader/render/RenderScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HandlerTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "reader/render/RenderTestSupport.h"

namespace reader::render {
namespace {

using quillora::Ptr;
using testsupport::FinishedKeys;
using testsupport::Scheduler;
using testsupport::StubBackend;
using testsupport::StubRender;

constexpr int32_t kView = 7;
constexpr int32_t kPanel = 9;
constexpr int32_t kOther = 11;

struct Tile {
  int32_t width, height;
  float page;
  int32_t x, y;
  float zoom;
  int32_t rotation;
};

const Tile kTile = {256, 256, 2.0f, -256, 0, 1.5f, 0};

class RenderSchedulerTest : public ::testing::Test {
 protected:
  RenderSchedulerTest() : keys(new FinishedKeys), backend(keys), scheduler(backend) {}
  ~RenderSchedulerTest() override {
    scheduler.stop();
    delete keys;
  }

  Ptr<StubRender> ask(const Tile& t, int32_t key = kView, int32_t retention = 1) {
    return scheduler.requestRender(t.width, t.height, t.page, t.x, t.y, t.zoom, t.rotation, key, retention);
  }
  // Starts the worker (once) and waits until every render asked for so far is drawn.
  void drawAll() {
    scheduler.start();
    // The worker takes a request off the queue only once it is drawn and filed.
    ASSERT_TRUE(ui.pumpUntil([&] { return scheduler.queued().empty(); }));
  }
  // The cached render of `t` after drawing it.
  Ptr<StubRender> cachedTile(const Tile& t, int32_t key = kView, int32_t retention = 1) {
    ask(t, key, retention);
    drawAll();
    return ask(t, key, retention);
  }

  quillora::testsupport::UiDispatcher ui;
  FinishedKeys* keys;  // registered with ui, so made after it
  StubBackend backend;
  Scheduler scheduler;
};

TEST_F(RenderSchedulerTest, AskingTwiceBeforeTheDrawQueuesOnceAndReturnsNothing) {
  EXPECT_FALSE(ask(kTile));
  EXPECT_FALSE(ask(kTile));
  ASSERT_EQ(scheduler.queued().size(), 1u);
  EXPECT_EQ(scheduler.queued()[0]->ownerValue, 1);
  // The same tile for another window is a request of its own.
  ask(kTile, kPanel);
  EXPECT_EQ(scheduler.queued().size(), 2u);
}

TEST_F(RenderSchedulerTest, FinishedRenderIsFoundExactlyAndItsWindowIsTold) {
  const Ptr<StubRender> got = cachedTile(kTile, kView, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->ownerFlag, 0);
  ASSERT_TRUE(ui.pumpUntil([&] { return !keys->keys.empty(); }));
  EXPECT_EQ(keys->keys, std::vector<int32_t>{kView});
  // Another window with another retention gets the same render; the retention is the caller's.
  EXPECT_EQ(ask(kTile, kPanel, 500), got);
  EXPECT_EQ(got->ownerValue, 500);
  EXPECT_TRUE(scheduler.queued().empty());
}

TEST_F(RenderSchedulerTest, LookupsOfACachedTile) {
  struct Case {
    const char* name;
    Tile ask;
    bool same;         // the cached render comes back
    bool approximate;  // as a stand-in
  } cases[] = {
      {"covering, same corner", {200, 100, 2.0f, -100, -50, 1.5f, 0}, true, false},
      {"covering, far corner", {200, 100, 2.0f, -200, -150, 1.5f, 0}, true, false},
      {"covering, neither corner", {200, 100, 2.0f, -150, -50, 1.5f, 0}, true, true},
      {"larger than cached", {301, 200, 2.0f, -100, -50, 1.5f, 0}, true, true},
      {"other zoom", {300, 200, 2.0f, -100, -50, 3.0f, 0}, true, true},
      {"other rotation", {300, 200, 2.0f, -100, -50, 1.5f, 1}, false, false},
      {"other page", {300, 200, 1.0f, -100, -50, 1.5f, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler.clear();
    const Ptr<StubRender> big = cachedTile({300, 200, 2.0f, -100, -50, 1.5f, 0});
    ASSERT_TRUE(big);
    backend.hold(true);  // what the miss queues stays queued
    const Ptr<StubRender> got = ask(c.ask);
    EXPECT_EQ(got == big, c.same);
    if (c.same) {
      EXPECT_EQ(got->ownerFlag, c.approximate ? 1 : 0);
    }
    // Only a miss of exact and covering queues a request.
    EXPECT_EQ(scheduler.queued().empty(), c.same && !c.approximate);
    backend.hold(false);
    drawAll();
  }
}

TEST_F(RenderSchedulerTest, FallbackKeepsTheClosestZoomAndOnEqualRatiosTheNewer) {
  const Ptr<StubRender> half = cachedTile({100, 100, 0.0f, 0, 0, 0.5f, 0});
  const Ptr<StubRender> twice = cachedTile({100, 100, 0.0f, 0, 0, 2.0f, 0});
  const Ptr<StubRender> far = cachedTile({100, 100, 0.0f, 0, 0, 8.0f, 0});
  backend.hold(true);  // the stand-ins stay the only renders of the page
  // 1.0 is as close to 0.5 as to 2.0: the newer (2.0) stays.
  EXPECT_EQ(ask({100, 100, 0.0f, 0, 0, 1.0f, 0}, kView, 3), twice);
  EXPECT_EQ(twice->ownerFlag, 1);
  EXPECT_EQ(twice->ownerValue, 3);
  EXPECT_EQ(ask({100, 100, 0.0f, 0, 0, 6.0f, 0}), far);
  EXPECT_EQ(ask({100, 100, 0.0f, 0, 0, 0.6f, 0}), half);
  // Asked for exactly, a former stand-in is exact again.
  EXPECT_EQ(ask({100, 100, 0.0f, 0, 0, 2.0f, 0}), twice);
  EXPECT_EQ(twice->ownerFlag, 0);
}

TEST_F(RenderSchedulerTest, QueueGroupsAWindowsTilesOfAPageAndNeverDisplacesTheFirst) {
  // Without the worker the queue keeps what it gets.
  const auto at = [](float page, int32_t x) { return Tile{64, 64, page, x, 0, 1.0f, 0}; };
  ask(at(0, 0));     // A
  ask(at(1, 0));     // B
  ask(at(0, -64));   // C: only A (index 0) is of page 0: to the end
  ask(at(1, -64));   // D: right after B
  ask(at(0, -128));  // E: right after C
  ask(at(1, 0), kPanel);  // another window's tile of page 1: to the end
  std::vector<std::pair<float, int32_t>> order;
  for (const Ptr<StubRender>& q : scheduler.queued()) order.push_back({q->position, q->offsetX});
  const std::vector<std::pair<float, int32_t>> expected = {{0, 0}, {1, 0}, {1, -64}, {0, -64}, {0, -128}, {1, 0}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(scheduler.queued().back()->tag, kPanel);
}

TEST_F(RenderSchedulerTest, UnaskedRendersAgeOut) {
  quillora::testsupport::TraceLines traces;
  struct Case {
    const char* name;
    int32_t retention;
    int releasesSurvived;  // after the one at the end of the paint that asked
  } cases[] = {{"page view tile", 1, 1}, {"thumbnail", 500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler.clear();
    const Ptr<StubRender> tile = cachedTile(kTile, kView, c.retention);
    ASSERT_TRUE(tile);
    scheduler.releaseUnusedRenders(kView);  // the paint that asked
    for (int i = 0; i < c.releasesSurvived; ++i) scheduler.releaseUnusedRenders(kView);
    ASSERT_EQ(scheduler.cached().size(), 1u);
    // Another window's releases leave it alone.
    scheduler.releaseUnusedRenders(kPanel);
    ASSERT_EQ(scheduler.cached().size(), 1u);
    scheduler.releaseUnusedRenders(kView);
    EXPECT_TRUE(scheduler.cached().empty());
  }
  EXPECT_EQ(traces.count("~~~ remove wdc in drawn"), 2);
  // Queued requests age with their own window's releases only.
  backend.hold(true);
  ask(kTile);
  for (int i = 0; i < 2; ++i) scheduler.releaseUnusedRenders(kView);
  scheduler.releaseUnusedRenders(kPanel);
  EXPECT_EQ(scheduler.queued().size(), 1u);
  scheduler.releaseUnusedRenders(kView);
  EXPECT_TRUE(scheduler.queued().empty());
  EXPECT_EQ(traces.count("~~~ remove wdc in to-draw"), 1);
}

TEST_F(RenderSchedulerTest, AskingAgainKeepsARenderAlive) {
  cachedTile(kTile);
  for (int paint = 0; paint < 5; ++paint) {
    ASSERT_TRUE(ask(kTile));
    scheduler.releaseUnusedRenders(kView);
  }
  EXPECT_EQ(scheduler.cached().size(), 1u);
}

TEST_F(RenderSchedulerTest, CancelDropsQueuedKeepsCachedKeylessAndLetsTheOneBeingDrawnLand) {
  quillora::testsupport::TraceLines traces;
  const Ptr<StubRender> cached = cachedTile(kTile);
  backend.hold(true);
  ask({64, 64, 5.0f, 0, 0, 1.0f, 0});
  ASSERT_TRUE(backend.awaitStarted(2));  // being drawn
  ask({64, 64, 6.0f, 0, 0, 1.0f, 0});
  ask({64, 64, 6.0f, 0, 0, 1.0f, 0}, kPanel);
  scheduler.cancelRenders(kView);
  EXPECT_EQ(cached->tag, 0);
  ASSERT_EQ(scheduler.queued().size(), 1u);
  EXPECT_EQ(scheduler.queued()[0]->tag, kPanel);
  EXPECT_EQ(traces.count("~~~ remove wdc in to-draw by release"), 2);
  backend.hold(false);
  ASSERT_TRUE(
      ui.pumpUntil([&] { return scheduler.queued().empty() && backend.ended() == 3 && keys->keys.size() == 2; }));
  bool landedKeyless = false;
  for (const Ptr<StubRender>& c : scheduler.cached()) landedKeyless |= c->position == 5.0f && c->tag == 0;
  EXPECT_TRUE(landedKeyless);
  // Nobody is told about the cancelled one.
  EXPECT_EQ(keys->keys, (std::vector<int32_t>{kView, kPanel}));
  // Keyless renders age with any window's releases.
  for (int i = 0; i < 3; ++i) scheduler.releaseUnusedRenders(kOther);
  ASSERT_EQ(scheduler.cached().size(), 1u);
  EXPECT_EQ(scheduler.cached()[0]->tag, kPanel);
}

TEST_F(RenderSchedulerTest, EmphasisChangeMissesExactAndCoveringButTheFallbackRemains) {
  const Ptr<StubRender> plain = cachedTile(kTile);
  EXPECT_EQ(plain->drawnWithEmphasis, 0);
  EXPECT_FALSE(scheduler.setEmphasisLevel(0));
  EXPECT_TRUE(scheduler.setEmphasisLevel(3));
  backend.hold(true);
  const Ptr<StubRender> got = ask(kTile);
  EXPECT_EQ(got, plain);
  EXPECT_EQ(got->ownerFlag, 1);
  ASSERT_EQ(scheduler.queued().size(), 1u);
  EXPECT_EQ(scheduler.queued()[0]->emphasis, 3);
  backend.hold(false);
  drawAll();
  const Ptr<StubRender> sharp = ask(kTile);
  ASSERT_NE(sharp, plain);
  EXPECT_EQ(sharp->emphasis, 3);
  EXPECT_EQ(sharp->drawnWithEmphasis, 3);
  EXPECT_EQ(sharp->ownerFlag, 0);
}

TEST_F(RenderSchedulerTest, CoversAreFoundByFileIgnoringCaseAndByEitherSide) {
  EXPECT_FALSE(scheduler.requestFileCover(120, 160, L"C:\\Docs\\A.pdf", kPanel));
  EXPECT_FALSE(scheduler.requestFileCover(120, 160, L"c:\\docs\\a.PDF", kPanel));
  ASSERT_EQ(scheduler.queued().size(), 1u);
  EXPECT_EQ(scheduler.queued()[0]->path, L"c:\\docs\\a.pdf");
  drawAll();
  const Ptr<StubRender> cover = scheduler.requestFileCover(120, 999, L"C:\\DOCS\\A.PDF", kPanel);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->ownerValue, kCoverRetention);
  EXPECT_EQ(cover->ownerFlag, 0);
  EXPECT_EQ(scheduler.requestFileCover(50, 160, L"c:\\docs\\a.pdf", kPanel), cover);
  // Neither side equal: the old cover stands in and a new one is queued.
  backend.hold(true);
  EXPECT_EQ(scheduler.requestFileCover(60, 80, L"c:\\docs\\a.pdf", kPanel), cover);
  EXPECT_EQ(cover->ownerFlag, 1);
  EXPECT_EQ(scheduler.requestFileCover(120, 160, L"c:\\docs\\a.pdf", kPanel), cover);
  EXPECT_EQ(cover->ownerFlag, 0);
  EXPECT_EQ(scheduler.queued().size(), 1u);
  EXPECT_FALSE(scheduler.requestFileCover(120, 160, L"c:\\docs\\b.pdf", kPanel));
}

TEST_F(RenderSchedulerTest, StopEndsARenderInProgressWithoutCachingIt) {
  quillora::testsupport::TraceLines traces;
  backend.hold(true);
  ask(kTile);
  scheduler.start();
  ASSERT_TRUE(backend.awaitStarted(1));
  scheduler.stop();
  EXPECT_TRUE(scheduler.cached().empty());
  EXPECT_TRUE(traces.has("DrawingWorker start"));
  EXPECT_TRUE(traces.has("~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ DrawingWorker end"));
}

// The document changes while a slow page of the old one is being drawn: the old one is
// let go before the swap runs, and nothing of it reaches the cache afterwards.
TEST_F(RenderSchedulerTest, SwitchingDocumentsWhileThePageIsDrawn) {
  backend.hold(true);
  ask(kTile);
  ask({256, 256, 3.0f, 0, 0, 1.5f, 0});
  scheduler.start();
  ASSERT_TRUE(backend.awaitStarted(1));
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    backend.hold(false);
  });
  bool oldDrawEnded = false;
  scheduler.switchDocument([&] {
    oldDrawEnded = backend.ended() == 1;
    backend.document_.store(1);
  });
  letGo.join();
  EXPECT_TRUE(oldDrawEnded);
  EXPECT_TRUE(scheduler.cached().empty());
  EXPECT_TRUE(scheduler.queued().empty());
  // The new document's pages are drawn from it.
  ask(kTile);
  ASSERT_TRUE(ui.pumpUntil([&] { return scheduler.cached().size() == 1; }));
  EXPECT_EQ(scheduler.cached()[0]->document, 1);
  EXPECT_EQ(backend.ended(), 2);
}

// Many switches while the worker draws and the UI thread asks: under TSan this checks the
// locking; every cached render must come from the document installed last.
TEST_F(RenderSchedulerTest, SwitchesUnderLoadCacheOnlyTheCurrentDocument) {
  scheduler.start();
  for (int32_t document = 1; document <= 30; ++document) {
    for (int i = 0; i < 6; ++i) ask({32, 32, static_cast<float>(i), 0, 0, 1.0f, 0});
    scheduler.switchDocument([&] { backend.document_.store(document); });
    for (const Ptr<StubRender>& c : scheduler.cached()) ASSERT_EQ(c->document, document);
  }
  for (int i = 0; i < 6; ++i) ask({32, 32, static_cast<float>(i), 0, 0, 1.0f, 0});
  ASSERT_TRUE(ui.pumpUntil([&] { return scheduler.cached().size() == 6; }));
  for (const Ptr<StubRender>& c : scheduler.cached()) EXPECT_EQ(c->document, 30);
}

}  // namespace
}  // namespace reader::render
