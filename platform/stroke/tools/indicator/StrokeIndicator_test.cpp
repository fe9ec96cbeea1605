// The indicator on its real worker thread: the tool and its style, the traces' fading by
// age on a hand-moved clock, the finger markers, cancel, a second touch of a contact
// whose first is still queued, the fading's frame pace, free, and a picture of a trace
// at three ages.
#include "platform/stroke/tools/indicator/StrokeIndicator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using bitmap::testsupport::filledBitmap32;
using testsupport::bytesOf;
using testsupport::ByteVector;
using testsupport::toBytes;

constexpr uint32_t kCyan = 0xFF7FFFFF;
constexpr uint32_t kPink = 0xFFFF7FFF;

// The indicator with its own renderMutex in the test's hands, to hold the worker back
// while input queues up.
class HeldIndicator : public StrokeIndicator {
 public:
  using Stroke::renderMutex;
  using StrokeIndicator::StrokeIndicator;
};

// A view of width x height pixels showing a page at scale view pixels per page unit, with
// its pen worker on a hand-moved clock; the test's thread is the UI thread. The worker's
// clock (the points' ages) and the dispatcher's (the fading frames) move together.
class IndicatorRig {
 public:
  explicit IndicatorRig(int width = 200, int height = 160, float scale = 20.0f, uint32_t start = 1000)
      : clock(start),
        view(width, height),
        worker(new StrokeWorker(&view, StrokeWorker::kPenWorker, &clock)),
        pageToView(scale, 0, 0, scale, 0, 0),
        width_(width),
        height_(height) {
    installPens();
    dispatcher.now.store(start);
    worker->setViewMapping(0, 0, width, height, static_cast<float>(width) / scale, static_cast<float>(height) / scale);
  }
  ~IndicatorRig() {
    view.toolStroke = nullptr;
    for (Ptr<Stroke>& stroke : strokes) stroke->free();
    strokes.clear();
    worker->detachNotify();
  }
  IndicatorRig(const IndicatorRig&) = delete;
  IndicatorRig& operator=(const IndicatorRig&) = delete;

  Ptr<ToolInfo> tool() {
    Ptr<ToolInfo> made = ToolInfo::create(StrokeIndicator::toolBytes());
    if (made) made->prepare(worker.get(), width_, height_);
    return made;
  }
  // The view's indicator stroke for the style (the tool bar's defaults unless given).
  Ptr<StrokeIndicator> stroke(float width = 0.5f, uint32_t colour = kCyan, uint32_t duration = 1500) {
    Ptr<ToolInfo> made = tool();
    if (!made) return nullptr;
    Ptr<Stroke> s = made->createStroke(
        worker.get(), LineInfo::fromBytes(VolatileSolidLineInfo::toBytes(width, colour, duration)), pageToView);
    return keep(s);
  }
  Ptr<HeldIndicator> heldStroke(float width = 0.5f, uint32_t colour = kCyan, uint32_t duration = 1500) {
    tool();
    Ptr<HeldIndicator> s = Stroke::make<HeldIndicator>(
        worker.get(), width_, height_, LineInfo::fromBytes(VolatileSolidLineInfo::toBytes(width, colour, duration)),
        pageToView);
    keep(s);
    return s;
  }

  // Waits until the traces' point counts read expected (the worker has taken the input)
  // and the worker waits for more: process stamps every point of one call with the tick
  // it read at the start, so a point queued after the clock moved must find the call that
  // took the earlier points over.
  bool awaitTraces(StrokeIndicator& s, const std::vector<std::string>& expected) {
    return testsupport::awaitTrue([&] { return s.traceCounts() == expected; }) && clock.awaitIdle();
  }
  // Both clocks on by ms; the frames that came due run, then the messages they posted.
  void advance(uint32_t ms) {
    clock.advance(ms);
    dispatcher.now.store(dispatcher.now.load() + ms);
    dispatcher.onTimer();
    dispatcher.runWakes();
  }
  // The view's updates since the last call, as "update L box".
  std::vector<std::string> takeUpdates() {
    std::vector<std::string> out;
    for (const std::string& call : view.calls) {
      if (call.rfind("update ", 0) == 0) out.push_back(call);
    }
    view.calls.clear();
    return out;
  }
  // The stroke's ink layer over a transparent bitmap of the view's size, at the clock's now.
  Ptr<bitmap::wBitmap32> drawInk(Stroke& s) {
    Ptr<bitmap::wBitmap32> target = filledBitmap32(width_, height_, 0);
    IRect area(0, 0, width_, height_);
    s.draw(target.get(), Stroke::kInkLayer, nullptr, area, 0, 0);
    return target;
  }

  testsupport::TraceLog trace;
  testsupport::UiDispatcher dispatcher;  // before the view and the strokes: they register with it
  testsupport::FakeClock clock;
  testsupport::FakeView view;
  Ptr<StrokeWorker> worker;  // counted
  Matrix23 pageToView;
  std::vector<Ptr<Stroke>> strokes;  // counted

 private:
  Ptr<StrokeIndicator> keep(const Ptr<Stroke>& s) {
    if (!s) return nullptr;
    strokes.push_back(s);
    view.toolStroke = s;
    return static_cast<StrokeIndicator*>(s.get());
  }

  int width_;
  int height_;
};

// ---- The tool. ----

TEST(StrokeIndicatorTool, ToolIdDelayAndStyle) {
  IndicatorRig rig;
  EXPECT_EQ(bytesOf(StrokeIndicator::toolBytes()), (ByteVector{7, 0, 0}));
  struct Case {
    ByteVector toolId;
    int16_t delay;
  };
  const Case kCases[] = {{{7, 0, 0}, 0}, {{7, 0xFF, 0xFB}, 0}, {{7, 0x02, 0xBC}, 700}};
  for (const Case& c : kCases) {
    Ptr<ToolInfo> tool = ToolInfo::create(toBytes(c.toolId));
    ASSERT_TRUE(dynamic_cast<StrokeIndicator::StrokeIndicatorToolInfo*>(tool.get()));
    EXPECT_EQ(tool->releaseDelay(), c.delay);
  }
  EXPECT_EQ(StrokeIndicator::createToolInfo(-5)->releaseDelay(), 0);

  Ptr<ToolInfo> tool = rig.tool();
  EXPECT_EQ(rig.trace.count("I StrokeIndicator: create calcBitmap"), 1) << "prepared for the view's size";
  EXPECT_EQ(tool->createStroke(rig.worker.get(), nullptr, rig.pageToView), nullptr);
  EXPECT_EQ(
      tool->createStroke(rig.worker.get(), LineInfo::fromBytes(SolidLineInfo::toBytes(0.5f, kCyan)), rig.pageToView),
      nullptr)
      << "a style without a duration";
  EXPECT_EQ(rig.trace.count("E StrokeIndicator: line style without duration"), 1);

  Ptr<StrokeIndicator> s = rig.stroke();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->releaseDelay(), -1) << "never released by time, whatever the tool id says";
  Ptr<ToolInfo> slower = StrokeIndicator::createToolInfo(700);
  Ptr<ToolInfo> pen = StrokeDrawNormal::createToolInfo(0);
  Ptr<LineInfo> pink = LineInfo::fromBytes(VolatileSolidLineInfo::toBytes(1.2f, kPink, 1500));
  Ptr<LineInfo> solid = LineInfo::fromBytes(SolidLineInfo::toBytes(1.2f, kPink));
  struct Control {
    int code;
    JObject* arg;
    int result;
  };
  const Control kControls[] = {{-1, slower.get(), 1}, {-1, pen.get(), 0}, {-1, nullptr, 0},   {-2, pink.get(), 1},
                               {-2, solid.get(), 0},  {-2, nullptr, 0},   {-2, pen.get(), 0}, {0, pink.get(), 0}};
  for (const Control& c : kControls) EXPECT_EQ(s->control(c.code, c.arg), c.result) << c.code;
}

// ---- Fading. ----

// A tap's core coverage by its age: its alpha drawn over a transparent layer. A duration
// of 0 is taken as 1 ms instead of dividing by zero; ages run across the clock's wrap.
TEST(StrokeIndicatorFading, TheCoreCoverageFallsWithAgeAndAnExpiredPointGoes) {
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t duration;
    uint32_t age;
    uint32_t colour;
    uint32_t pixel;  // at the tap's centre
    bool kept;
  };
  const Case kCases[] = {
      {"new", 1000, 1500, 0, kCyan, 0xFF7FFFFF, true},
      {"half its time", 1000, 1500, 750, kCyan, 0x7F7FFFFF, true},
      {"at its duration", 1000, 1500, 1500, kCyan, 0, true},
      {"past its duration", 1000, 1500, 1501, kCyan, 0, false},
      {"alpha byte 0 is ignored", 1000, 1500, 0, 0x007FFFFF, 0xFF7FFFFF, true},
      {"across the clock's wrap", 0xFFFFFF00u, 1500, 750, kPink, 0x7FFF7FFF, true},
      {"duration 0, new", 1000, 0, 0, kCyan, 0xFF7FFFFF, true},
      {"duration 0, 1 ms old", 1000, 0, 1, kCyan, 0, true},
      {"duration 0, 2 ms old", 1000, 0, 2, kCyan, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    IndicatorRig rig(200, 160, 20.0f, c.start);
    Ptr<StrokeIndicator> s = rig.stroke(0.5f, c.colour, c.duration);
    ASSERT_TRUE(s);
    s->down(1, 100, 80, -1, 0);
    s->up(1, 100, 80, -1, 5);
    ASSERT_TRUE(rig.awaitTraces(*s, {"1:2"}));
    rig.clock.advance(c.age);
    Ptr<bitmap::wBitmap32> ink = rig.drawInk(*s);
    EXPECT_EQ(bitmap::testsupport::pixel(*ink, 100, 80), c.pixel);
    // Once faded, a trace that no contact adds to is dropped with its last point.
    EXPECT_EQ(s->traceCounts(), c.kept ? std::vector<std::string>{"1:2"} : std::vector<std::string>{});
  }
}

TEST(StrokeIndicatorFading, TheOlderPartOfALineFadesFirst) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 20, 80, -1, 0);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:1"}));
  rig.clock.advance(1000);
  s->move(1, 180, 80, -1, 10);
  s->up(1, 180, 80, -1, 20);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:3"}));
  rig.clock.advance(400);
  Ptr<bitmap::wBitmap32> ink = rig.drawInk(*s);
  // The points, smoothed: 20 taken at 1000, 100 and 140 at 2000. Each segment fades with
  // its older end: 1400 ms old up to 100, 400 ms old beyond.
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 20, 80), 1023u * 100 / 1500 / 4);
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 60, 80), 1023u * 100 / 1500 / 4);
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 120, 80), 1023u * 1100 / 1500 / 4);
  rig.clock.advance(101);
  ink = rig.drawInk(*s);
  EXPECT_EQ(s->traceCounts(), std::vector<std::string>{"1:2"}) << "the first point went";
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 20, 80), 0u);
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 60, 80), 0u);
  EXPECT_EQ(bitmap::testsupport::alpha(*ink, 120, 80), 1023u * 999 / 1500 / 4);
}

TEST(StrokeIndicatorFading, ANewStyleColoursOnlyLaterTraces) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 20, 40, -1, 0);
  s->up(1, 180, 40, -1, 10);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2"}));
  ASSERT_EQ(s->control(-2, LineInfo::fromBytes(VolatileSolidLineInfo::toBytes(0.5f, kPink, 1500)).get()), 1);
  s->down(1, 20, 120, -1, 20);
  s->up(1, 180, 120, -1, 30);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2", "1:2"}));
  Ptr<bitmap::wBitmap32> ink = rig.drawInk(*s);
  EXPECT_EQ(bitmap::testsupport::pixel(*ink, 60, 40), kCyan) << "the older trace keeps its colour";
  EXPECT_EQ(bitmap::testsupport::pixel(*ink, 60, 120), kPink);
}

// ---- Markers and cancel. ----

// Width 0.5 at 20 view pixels per page unit: a black disc of radius 5 with a grey disc of
// radius 4 stored inside it, at (100, 80).
TEST(StrokeIndicatorMarker, AFingerDownIsMarkedUntilItsLastPointIsTaken) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 60, 80, -1, 0);
  s->move(1, 100, 80, -1, 10);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2"}));
  Ptr<bitmap::wBitmap32> screen = filledBitmap32(200, 160, 0xFFFFFFFF);
  IRect area(0, 0, 200, 160);
  s->drawOverlay(screen.get(), area, 0, 0);
  EXPECT_EQ(testsupport::boxText(area), "95,75,105,85");
  struct Pixel {
    int x, y;
    uint32_t value;
  };
  const Pixel kPixels[] = {{100, 80, StrokeIndicator::kMarkerInside},
                           {96, 80, StrokeIndicator::kMarkerInside},
                           {104, 80, StrokeIndicator::kMarkerRim},
                           {95, 80, StrokeIndicator::kMarkerRim},
                           {100, 76, StrokeIndicator::kMarkerRim},
                           {94, 80, 0xFFFFFFFF},
                           {105, 80, 0xFFFFFFFF},
                           {100, 75, 0xFFFFFFFF}};
  for (const Pixel& p : kPixels) EXPECT_EQ(bitmap::testsupport::pixel(*screen, p.x, p.y), p.value) << p.x << "," << p.y;

  // Shifted onto a screen at (10, 20): the same disc there, the box in page bitmap pixels.
  Ptr<bitmap::wBitmap32> shifted = filledBitmap32(220, 180, 0xFFFFFFFF);
  area = IRect(0, 0, 200, 160);
  s->drawOverlay(shifted.get(), area, 10, 20);
  EXPECT_EQ(testsupport::boxText(area), "95,75,105,85");
  EXPECT_EQ(bitmap::testsupport::pixel(*shifted, 110, 100), StrokeIndicator::kMarkerInside);

  // The view's update of the contact redraws the marker's box too, and keeps it for the
  // next update: a moving marker's old place is redrawn.
  rig.dispatcher.runWakes();
  rig.takeUpdates();
  s->move(1, 140, 80, -1, 20);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:3"}));
  EXPECT_EQ(testsupport::boxText(s->takeDirtyRect(1)), "54,74,145,86") << "the trace to 110, the marker at 140";
  EXPECT_EQ(testsupport::boxText(s->takeDirtyRect(1)), "135,75,145,85") << "the marker again";

  s->up(1, 140, 80, -1, 30);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:4"}));
  EXPECT_FALSE(s->hasContact(1));
  area = IRect(0, 0, 200, 160);
  s->drawOverlay(screen.get(), area, 0, 0);
  EXPECT_TRUE(area.isEmpty()) << "no marker once the last point is taken";
}

TEST(StrokeIndicatorMarker, ACancelRemovesTheMarkerButNotTheTrace) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 60, 80, -1, 0);
  s->move(1, 100, 80, -1, 10);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2"}));
  rig.dispatcher.runWakes();
  rig.takeUpdates();
  s->cancel(1, 20);
  EXPECT_FALSE(s->hasContact(1));
  // The worker's next pass asks for the marker's area, with the rim, as level 0.
  ASSERT_TRUE(rig.dispatcher.awaitWakes(1));
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 0 94,74,106,86"});
  IRect area(0, 0, 200, 160);
  Ptr<bitmap::wBitmap32> screen = filledBitmap32(200, 160, 0xFFFFFFFF);
  s->drawOverlay(screen.get(), area, 0, 0);
  EXPECT_TRUE(area.isEmpty());
  EXPECT_EQ(s->traceCounts(), std::vector<std::string>{"1:2"});
  // Points after the cancel are not taken; the contact's next down starts a new trace.
  s->move(1, 150, 80, -1, 30);
  s->down(1, 150, 120, -1, 40);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2", "1:1"}));
  EXPECT_TRUE(s->hasContact(1));
}

// A contact lifts and touches again before the worker has taken its last point: the
// second touch is kept, as a trace of its own, and its marker stays.
TEST(StrokeIndicatorMarker, ASecondTouchQueuedBehindTheFirstIsKept) {
  IndicatorRig rig;
  Ptr<HeldIndicator> s = rig.heldStroke();
  {
    os::MutexLock hold(s->renderMutex());
    s->down(1, 20, 20, -1, 0);
    s->up(1, 20, 20, -1, 10);
    s->down(1, 180, 140, -1, 20);
    s->move(1, 170, 140, -1, 30);
  }
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2", "1:2"}));
  EXPECT_TRUE(s->hasContact(1)) << "the second touch is still down";
  Ptr<bitmap::wBitmap32> ink = rig.drawInk(*s);
  EXPECT_EQ(bitmap::testsupport::pixel(*ink, 20, 20), kCyan);
  EXPECT_EQ(bitmap::testsupport::pixel(*ink, 170, 140), kCyan);
  EXPECT_EQ(bitmap::testsupport::pixel(*ink, 100, 80), 0u) << "no line joins the two touches";
  s->up(1, 170, 140, -1, 40);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2", "1:3"}));
  EXPECT_FALSE(s->hasContact(1));
}

// ---- The pace of the fading. ----

TEST(StrokeIndicatorPace, TheFadingIsRedrawnInFramesOf50MsUntilTheTraceHasGone) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 100, 80, -1, 0);
  s->up(1, 100, 80, -1, 5);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2"}));
  ASSERT_TRUE(rig.dispatcher.awaitWakes(1));
  rig.dispatcher.runWakes();
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 1 94,74,106,86"});
  EXPECT_EQ(bitmap::testsupport::pixel(*rig.view.screen(), 100, 80), kCyan);
  EXPECT_EQ(rig.dispatcher.pendingWakes(), 0u) << "a redraw does not ask for the next one at once";
  EXPECT_TRUE(s->isFading());

  rig.advance(49);
  EXPECT_TRUE(rig.takeUpdates().empty()) << "the first frame is due at 1050";
  rig.advance(1);
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 1 94,74,106,86"});
  EXPECT_EQ(bitmap::testsupport::alpha(*rig.view.screen(), 100, 80), 1023u * 1450 / 1500 / 4);
  // Ten steps of 10 ms: two frames.
  int frames = 0;
  for (int i = 0; i < 10; ++i) {
    rig.advance(10);
    frames += static_cast<int>(rig.takeUpdates().size());
  }
  EXPECT_EQ(frames, 2);
  // Frames until the trace has gone (1501 ms after its points were taken at 1000), then none.
  for (int i = 0; i < 40 && s->isFading(); ++i) {
    rig.advance(50);
    frames += static_cast<int>(rig.takeUpdates().size());
  }
  EXPECT_FALSE(s->isFading());
  EXPECT_EQ(rig.clock.now(), 2550u) << "the frame at 2550 found the points expired";
  EXPECT_EQ(bitmap::testsupport::pixel(*rig.view.screen(), 100, 80), 0u) << "the last frame cleared it";
  EXPECT_TRUE(s->traceCounts().empty());
  rig.advance(500);
  EXPECT_TRUE(rig.takeUpdates().empty());
}

TEST(StrokeIndicatorPace, AfterFreeWhatStillShowsIsRedrawnWithoutItAndNoFrameFollows) {
  IndicatorRig rig;
  Ptr<StrokeIndicator> s = rig.stroke();
  s->down(1, 100, 80, -1, 0);
  s->up(1, 100, 80, -1, 5);
  s->down(2, 40, 40, -1, 5);
  ASSERT_TRUE(rig.awaitTraces(*s, {"1:2", "2:1"}));
  ASSERT_TRUE(rig.dispatcher.awaitWakes(1));
  rig.dispatcher.runWakes();
  ASSERT_EQ(bitmap::testsupport::pixel(*rig.view.screen(), 100, 80), kCyan);
  ASSERT_TRUE(s->isFading());
  rig.takeUpdates();

  // A tool change: the view has the worker release it; the report reaches the view, which
  // drops the stroke and frees it.
  rig.worker->ReleaseStroke(TRUE);
  ASSERT_TRUE(rig.dispatcher.awaitWakes(1));
  rig.dispatcher.runWakes();
  EXPECT_TRUE(s->isFreed());
  EXPECT_EQ(rig.view.toolStroke, nullptr);
  EXPECT_EQ(rig.takeUpdates(), (std::vector<std::string>{"update 1 94,74,106,86", "update 2 34,34,46,46"}));
  EXPECT_EQ(bitmap::testsupport::pixel(*rig.view.screen(), 100, 80), 0u);
  EXPECT_EQ(rig.trace.count("I StrokeIndicator: free Stroke"), 1);
  rig.advance(100);
  EXPECT_TRUE(rig.takeUpdates().empty());
}

// ---- The picture. ----

// FNV-1a of the picture's pixels, the same natively and under Wine.
constexpr uint32_t kFadingChecksum = 249883418u;

// A wave drawn over 600 ms, shown as the view shows it (on a white page, with the finger's
// marker) when just drawn, 600 ms and 1200 ms later: three panels side by side.
TEST(StrokeIndicatorPicture, ATraceFadingAtThreeAges) {
  constexpr int kPanel = 200;
  constexpr int kHeight = 160;
  IndicatorRig rig(kPanel, kHeight, 20.0f);
  Ptr<StrokeIndicator> s = rig.stroke(0.7f, 0xFFFF7F00, 1500);
  const int steps = 30;
  for (int i = 0; i <= steps; ++i) {
    const float x = 20.0f + 160.0f * i / steps;
    const float y = 80.0f + ((i % 10 < 5 ? i % 10 : 10 - i % 10) - 2.5f) * 16.0f;
    if (i == 0) {
      s->down(1, x, y, -1, 0);
    } else {
      s->move(1, x, y, -1, static_cast<uint32_t>(20 * i));
    }
    ASSERT_TRUE(rig.awaitTraces(*s, {"1:" + std::to_string(i + 1)}));
    rig.clock.advance(20);
  }
  Ptr<bitmap::wBitmap32> picture = filledBitmap32(3 * kPanel, kHeight, 0xFFFFFFFF);
  for (int panel = 0; panel < 3; ++panel) {
    Ptr<bitmap::wBitmap32> page = filledBitmap32(kPanel, kHeight, 0xFFFFFFFF);
    IRect area(0, 0, kPanel, kHeight);
    s->draw(page.get(), Stroke::kInkLayer, nullptr, area, 0, 0);
    area = IRect(0, 0, kPanel, kHeight);
    s->drawOverlay(page.get(), area, 0, 0);
    bitmap::wBitmap::copy(picture.get(), panel * kPanel, 0, kPanel, kHeight, page.get(), 0, 0);
    rig.clock.advance(600);
  }
  EXPECT_TRUE(document::testsupport::looksLikeReference(*picture, "indicator_fading.png"));
  EXPECT_EQ(bitmap::testsupport::checksum(*picture), kFadingChecksum);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
