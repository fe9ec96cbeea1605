// The input router: one table of routing modes against scripts of touch input, checked as
// the calls that recording tool, eraser and select strokes receive; its settings and
// traces; the making of its strokes; and, on real workers, the palm eraser's release
// handing its path to the live pen, which its worker then releases.
#include "platform/stroke/routing/InputDisposer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/stroke/engine/ViewStrokeWorkers.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraWidthPoint;
using testsupport::FakeClock;
using testsupport::UiDispatcher;
using testsupport::FakeView;
using testsupport::TraceLog;
using Calls = std::vector<std::string>;

// The errors among the traces: the workers' threads trace their start whenever they get to it.
Calls errorsOf(const Calls& traces) {
  // A line counts as an error by its first two characters alone, so "E QX: not yet toolEraser" is
  // kept and "I InputDisposer: mode=23" is left out. The errors keep their order, which the tests
  // compare.
  Calls errors;
  for (const std::string& line : traces)
    if (line.compare(0, 2, "E ") == 0) errors.push_back(line);
  return errors;
}

// A stroke without a worker that notes the input it is given: "tool down 1 10,10 -1".
class CallStroke : public Stroke {
 public:
  // The name is kept as a bare pointer, so it must outlive the stroke; the tests pass string
  // literals. The list must outlive the stroke too, since each input call appends to it.
  CallStroke(const char* name, Calls* calls) : Stroke(nullptr, 1, 1, 0), name_(name), calls_(calls) {}
  // The tick is left out of the notes, so the tables compare the order, contact, position and size
  // of the calls but not their times.
  void down(uint32_t id, float x, float y, float size, uint32_t) override { note("down", id, x, y, size); }
  void move(uint32_t id, float x, float y, float size, uint32_t) override { note("move", id, x, y, size); }
  void up(uint32_t id, float x, float y, float size, uint32_t) override { note("up", id, x, y, size); }
  // A cancel carries no position or size, so its note ends with the contact: "tool cancel 1".
  void cancel(uint32_t id, uint32_t) override {
    calls_->push_back(std::string(name_) + " cancel " + std::to_string(id));
  }
  // This and the three overrides after it do nothing and note nothing, so the list holds input
  // calls only.
  void commit(document::QuilloraArchive*) override {}
  int control(int, JObject*) override { return 0; }

 protected:
  int process() override { return 0; }
  void onDraw(bitmap::wSingleBufferBitmap*, int, document::QuilloraArchive*, IRect&, int, int) override {}

 private:
  void note(const char* what, uint32_t id, float x, float y, float size) {
    char text[80];
    // %g drops trailing zeros, so a position of 10.0 and a size of -1.0 read "10" and "-1" as the
    // expected lists write them.
    std::snprintf(text, sizeof text, "%s %s %u %g,%g %g", name_, what, id, x, y, size);
    calls_->push_back(text);
  }
  const char* name_;
  Calls* calls_;  // not owned
};

// The eraser's tool whose palm eraser is a CallStroke.
class StandInEraserTool : public StrokeEraser::EraserToolInfo {
 public:
  explicit StandInEraserTool(Calls* calls) : EraserToolInfo(nullptr), calls_(calls) {}
  // The router's eraser is the tool's palm eraser, so this is the factory replaced, not
  // createStroke. The worker is ignored: input is noted on the calling thread at once and the
  // tests using it need no waiting.
  Ptr<Stroke> createPalmStroke(StrokeWorker*, const Matrix23&) override {
    return Stroke::make<CallStroke>("eraser", calls_);
  }

 private:
  Calls* calls_;  // not owned
};

// The select tool's stand-in.
class StandInSelectTool : public ToolInfo {
 public:
  // It derives from plain ToolInfo and not from the eraser's tool class, which also lets a test
  // put it in the eraser slot as a wrong tool.
  explicit StandInSelectTool(Calls* calls) : ToolInfo(kSelect, 0), calls_(calls) {}
  Ptr<Stroke> createStroke(StrokeWorker*, Ptr<LineInfo>, const Matrix23&) override {
    return Stroke::make<CallStroke>("select", calls_);
  }

 private:
  Calls* calls_;  // not owned
};

// A view's workers, the router's two tools and a tool stroke, all noting into calls.
class Routing {
 public:
  explicit Routing(BOOL palmUse)
      : workers(&view, &clock),
        disposer(palmUse),
        eraserTool(new StandInEraserTool(&calls)),
        selectTool(new StandInSelectTool(&calls)),
        tool(Stroke::make<CallStroke>("tool", &calls)) {
    // One call is enough for a whole script, because prepareStrokes keeps the strokes it has
    // already made.
    disposer.prepareStrokes(eraserTool.get(), workers.eraser(), Matrix23(), workers.select(), selectTool.get());
  }

  // The order of these members matters. The workers are built from the addresses of the view and
  // the clock, and the tools and strokes write into calls, so what is pointed to is declared
  // first. Destruction runs the other way: the router and the strokes go before calls and the
  // workers.
  UiDispatcher dispatcher;
  FakeClock clock;
  FakeView view{8, 8};
  ViewStrokeWorkers workers;
  Calls calls;
  InputDisposer disposer;
  Ptr<ToolInfo> eraserTool;
  Ptr<ToolInfo> selectTool;
  Ptr<Stroke> tool;
};

// One touch event of a script. A cancel uses only the id and the time, so its x, y and size are
// filled with zeros.
struct Step {
  char op;  // d down, p down of a pen (not touch), m move, u up, c cancel
  uint32_t id;
  float x, y, size;
  uint32_t ms;  // after the script's start
};

// Each row plays its script on a router of its own and compares the complete list of calls. A call
// too many, a missing one or a wrong order fails the row, as does input reaching the wrong stroke.
TEST(InputDisposerRouting, ModesAgainstScripts) {
  // A marker and not a size to set: a row with it skips setPalmSize, so the router keeps the
  // 16777215 it was built with. Passing -1 on would be refused anyway.
  constexpr float kDefault = -1.0f;  // the palm size as built
  struct Case {
    const char* what;
    uint8_t mode;
    BOOL palmUse;
    float palmSize;
    // Added to each step's time to give the tick. It is a column so that one row can start just
    // below the point where the 32-bit count wraps.
    uint32_t start;
    std::vector<Step> script;
    // The expected notes, including "palm erasing" and "palm erasing over", which the loop below
    // adds itself when isPalmErasing changes.
    Calls calls;
  };
  // A touch down of size 10 and a move of size 40 at ms, then a move and the up.
  const auto palmAt = [](uint32_t ms) {
    // The positions differ from step to step, so no move is dropped as a repeat. The down's size
    // 10 stays below the palm sizes used here, so the first move, at ms, decides. That move
    // becomes the new stroke's down: with palm size 30 and ms 120 the eraser starts at 20,20 with
    // size 40, not at 10,10.
    return std::vector<Step>{{'d', 1, 10, 10, 10, 0},
                             {'m', 1, 20, 20, 40, ms},
                             {'m', 1, 30, 20, 40, ms + 20},
                             {'u', 1, 40, 20, 40, ms + 40}};
  };
  // The sizes 10 and 12 stay under the palm size of 30, so the move at 50 ms lies inside the
  // window and still makes no palm.
  const std::vector<Step> small = {{'d', 1, 10, 10, 10, 0}, {'m', 1, 20, 20, 12, 50}, {'u', 1, 30, 20, 12, 90}};
  // Tool notes end in -1 because that stroke gets no size. Rows such as 0x20 and 0x32 reach the
  // eraser without a "palm erasing" note, since isPalmErasing reports mode 0x12 only. In the row
  // on repeated positions, the first move to 10,10 passes because a down does not count as a last
  // position, and contact 1's second 30,30 is dropped although contact 2 moved in between: the
  // last position is kept per contact.
  const Case kCases[] = {
      {"0x12: a move above the palm size within 200 ms goes to the eraser",
       0x12,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool cancel 1", "eraser down 1 20,20 40", "palm erasing", "eraser move 1 30,20 40",
        "eraser up 1 40,20 40", "palm erasing over"}},
      {"0x12: at 199 ms still a palm",
       0x12,
       TRUE,
       30,
       1000,
       palmAt(199),
       {"tool down 1 10,10 -1", "tool cancel 1", "eraser down 1 20,20 40", "palm erasing", "eraser move 1 30,20 40",
        "eraser up 1 40,20 40", "palm erasing over"}},
      {"0x12: at 200 ms the contact stays with the tool for good",
       0x12,
       TRUE,
       30,
       1000,
       palmAt(200),
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool move 1 30,20 -1", "tool up 1 40,20 -1"}},
      {"0x12: the tick count wrapping in between changes nothing",
       0x12,
       TRUE,
       30,
       0xFFFFFFC0u,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool cancel 1", "eraser down 1 20,20 40", "palm erasing", "eraser move 1 30,20 40",
        "eraser up 1 40,20 40", "palm erasing over"}},
      {"0x12: a size equal to the palm size is no palm",
       0x12,
       TRUE,
       40,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool move 1 30,20 -1", "tool up 1 40,20 -1"}},
      {"0x12: a small contact writes",
       0x12,
       TRUE,
       30,
       1000,
       small,
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool up 1 30,20 -1"}},
      {"0x12: the size as built takes nothing for a palm",
       0x12,
       TRUE,
       kDefault,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool move 1 30,20 -1", "tool up 1 40,20 -1"}},
      {"0x10: a palm is dropped", 0x10, TRUE, 30, 1000, palmAt(120), {"tool down 1 10,10 -1", "tool cancel 1"}},
      {"0x11: no palm test",
       0x11,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool move 1 30,20 -1", "tool up 1 40,20 -1"}},
      {"0x13: a palm goes to the select stroke",
       0x13,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool cancel 1", "select down 1 20,20 40", "select move 1 30,20 40",
        "select up 1 40,20 40"}},
      {"0x20: touch erases with its size",
       0x20,
       TRUE,
       30,
       1000,
       small,
       {"eraser down 1 10,10 10", "eraser move 1 20,20 12", "eraser up 1 30,20 12"}},
      {"0x20: a palm leaves the eraser and is dropped",
       0x20,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"eraser down 1 10,10 10", "eraser cancel 1"}},
      {"0x22: the eraser without palm test",
       0x22,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"eraser down 1 10,10 10", "eraser move 1 20,20 40", "eraser move 1 30,20 40", "eraser up 1 40,20 40"}},
      {"0x23: a palm goes from the eraser to the select stroke",
       0x23,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"eraser down 1 10,10 10", "eraser cancel 1", "select down 1 20,20 40", "select move 1 30,20 40",
        "select up 1 40,20 40"}},
      {"0x30: touch selects, a palm is dropped",
       0x30,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"select down 1 10,10 10", "select cancel 1"}},
      {"0x32: a palm goes from the select stroke to the eraser",
       0x32,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"select down 1 10,10 10", "select cancel 1", "eraser down 1 20,20 40", "eraser move 1 30,20 40",
        "eraser up 1 40,20 40"}},
      {"0x33: select without palm test",
       0x33,
       TRUE,
       30,
       1000,
       palmAt(120),
       {"select down 1 10,10 10", "select move 1 20,20 40", "select move 1 30,20 40", "select up 1 40,20 40"}},
      {"0x21: touch contacts are ignored", 0x21, TRUE, 30, 1000, palmAt(120), {}},
      {"0x31: touch contacts are ignored", 0x31, TRUE, 30, 1000, small, {}},
      {"0x14: touch contacts are ignored", 0x14, TRUE, 30, 1000, small, {}},
      {"0x21: a pen still writes",
       0x21,
       TRUE,
       30,
       1000,
       {{'p', 1, 10, 10, 10, 0}, {'m', 1, 20, 20, 40, 50}, {'u', 1, 30, 20, 40, 90}},
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool up 1 30,20 -1"}},
      {"palm use off: everything to the tool, sizeless, no palm test",
       0x20,
       FALSE,
       30,
       1000,
       palmAt(120),
       {"tool down 1 10,10 -1", "tool move 1 20,20 -1", "tool move 1 30,20 -1", "tool up 1 40,20 -1"}},
      {"a move repeating the contact's last position is dropped, another contact's is not",
       0x12,
       TRUE,
       kDefault,
       1000,
       {{'d', 1, 10, 10, 1, 0},
        {'d', 2, 50, 50, 1, 0},
        {'m', 1, 10, 10, 1, 5},
        {'m', 1, 30, 30, 1, 10},
        {'m', 2, 30, 30, 1, 15},
        {'m', 2, 30, 30, 1, 20},
        {'m', 1, 30, 30, 1, 25},
        {'m', 1, 31, 30, 1, 30},
        {'u', 1, 31, 30, 1, 35},
        {'u', 2, 30, 30, 1, 40}},
       {"tool down 1 10,10 -1", "tool down 2 50,50 -1", "tool move 1 10,10 -1", "tool move 1 30,30 -1",
        "tool move 2 30,30 -1", "tool move 1 31,30 -1", "tool up 1 31,30 -1", "tool up 2 30,30 -1"}},
      {"a cancel keeps the tool stroke for the contacts still down",
       0x12,
       TRUE,
       kDefault,
       1000,
       {{'d', 1, 10, 10, 1, 0},
        {'d', 2, 50, 50, 1, 0},
        {'c', 1, 0, 0, 0, 10},
        {'m', 2, 60, 50, 1, 20},
        {'u', 2, 70, 50, 1, 30},
        {'m', 1, 20, 10, 1, 40}},
       {"tool down 1 10,10 -1", "tool down 2 50,50 -1", "tool cancel 1", "tool move 2 60,50 -1", "tool up 2 70,50 -1"}},
      {"a palm cancelled on the eraser",
       0x12,
       TRUE,
       30,
       1000,
       {{'d', 1, 10, 10, 10, 0}, {'m', 1, 20, 20, 40, 50}, {'c', 1, 0, 0, 0, 60}, {'u', 1, 30, 20, 40, 90}},
       {"tool down 1 10,10 -1", "tool cancel 1", "eraser down 1 20,20 40", "palm erasing", "eraser cancel 1",
        "palm erasing over"}},
      {"contacts never recorded are ignored",
       0x12,
       TRUE,
       30,
       1000,
       {{'m', 5, 10, 10, 40, 0}, {'u', 5, 10, 10, 40, 10}, {'c', 5, 0, 0, 0, 20}},
       {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new router per row, so that no contact, mode or palm size carries over from the row
    // before.
    Routing r(c.palmUse);
    r.disposer.setMode(c.mode);
    if (c.palmSize != kDefault) r.disposer.setPalmSize(c.palmSize);
    BOOL erasing = FALSE;
    for (const Step& s : c.script) {
      // The sum is unsigned and may wrap: 0xFFFFFFC0 + 120 gives 56, and 56 - 0xFFFFFFC0 is again
      // 120 in 32 bits, still below 200. A signed or wider difference in the router would fail
      // that row.
      const uint32_t tick = c.start + s.ms;
      switch (s.op) {
        case 'd':
        case 'p':
          // The op decides only the touch flag. A pen's down has it false, so its contact goes to
          // the tool stroke whatever the mode, as the 0x21 pen row shows.
          r.disposer.down(r.tool, s.id, s.op == 'd', s.x, s.y, s.size, tick);
          break;
        case 'm':
          r.disposer.move(s.id, s.x, s.y, s.size, tick);
          break;
        case 'u':
          r.disposer.up(s.id, s.x, s.y, s.size, tick);
          break;
        case 'c':
          r.disposer.cancel(s.id, tick);
          break;
      }
      // Asked after each step, so the note lands behind the calls that step caused: the move that
      // reveals a palm gives "tool cancel 1", "eraser down 1 20,20 40" and then "palm erasing".
      if (r.disposer.isPalmErasing() != erasing) {
        erasing = r.disposer.isPalmErasing();
        r.calls.push_back(erasing ? "palm erasing" : "palm erasing over");
      }
    }
    EXPECT_EQ(r.calls, c.calls);
    // Holds for each row because every script leaves all its contacts up, cancelled or never
    // recorded.
    EXPECT_EQ(r.disposer.toolStroke(), nullptr) << "dropped once no contact is down";
  }
}

TEST(InputDisposerRouting, ADownWithoutAToolStrokeIsNotRecordedAndDropsTheHeldOne) {
  Routing r(TRUE);
  r.disposer.down(r.tool, 1, TRUE, 10, 10, 1, 0);
  // A down without a tool stroke also replaces the stroke held for contact 1, which is still down.
  // The expected list below therefore ends with contact 1's down: its later move and up reach
  // nothing.
  r.disposer.down(nullptr, 2, TRUE, 20, 20, 1, 5);
  EXPECT_EQ(r.disposer.stateOf(2), InputDisposer::kNowhere);
  r.disposer.move(1, 12, 10, 1, 10);
  r.disposer.move(2, 22, 20, 1, 10);
  r.disposer.up(1, 14, 10, 1, 20);
  EXPECT_EQ(r.calls, Calls{"tool down 1 10,10 -1"});
}

TEST(InputDisposerSettings, ModeAndPalmSizeWithTheirTraces) {
  TraceLog trace;
  InputDisposer disposer(TRUE);
  EXPECT_EQ(disposer.mode(), 0x12);
  // The built-in size lies above the 65535 that setPalmSize accepts, so it cannot be restored
  // through the setter once another size is set.
  EXPECT_EQ(disposer.palmSize(), 16777215.0f);
  EXPECT_EQ(disposer.palmUse(), TRUE);
  disposer.setMode(0x23);
  EXPECT_EQ(disposer.mode(), 0x23);
  EXPECT_EQ(trace.take(), Calls{"I InputDisposer: mode=23"});
  EXPECT_EQ(disposer.isPalmErasing(), FALSE);

  struct Case {
    float size;
    // The size held after the call. The rows share one router and build on each other: the four
    // refused sizes must leave the 30 of the first row, so the order of the rows matters.
    float kept;
    // Null when the size is refused, which must trace nothing.
    const char* trace;
  };
  // Both limits are themselves accepted: 0 and 65535 are kept, while 65535.5, which a float holds
  // exactly, is just too large. A NaN compares false with any limit, so a test of only "above the
  // maximum or below 0" would let it through.
  const Case kCases[] = {
      {30, 30, "I InputDisposer: palmsize=30.000000"},
      {70000, 30, nullptr},
      {65535.5f, 30, nullptr},
      {-5, 30, nullptr},  // else every tracked touch would be a palm at its first move
      {std::numeric_limits<float>::quiet_NaN(), 30, nullptr},
      {65535, 65535, "I InputDisposer: palmsize=65535.000000"},
      {0, 0, "I InputDisposer: palmsize=0.000000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    disposer.setPalmSize(c.size);
    EXPECT_EQ(disposer.palmSize(), c.kept);
    EXPECT_EQ(trace.take(), c.trace ? Calls{c.trace} : Calls{});
  }
}

// The eraser and the select stroke are made independently: a row that fails for one can still make
// the other.
TEST(InputDisposerStrokes, MissingWorkersOrToolsAreTracedAndMakeNoStroke) {
  UiDispatcher dispatcher;
  FakeClock clock;
  FakeView view(8, 8);
  ViewStrokeWorkers workers(&view, &clock);
  Calls calls;
  Ptr<ToolInfo> eraserTool = new StandInEraserTool(&calls);
  Ptr<ToolInfo> selectTool = new StandInSelectTool(&calls);
  Ptr<ToolInfo> notAnEraser = new StandInSelectTool(&calls);
  struct Case {
    const char* what;
    ToolInfo* eraserInfo;
    StrokeWorker* eraserWorker;
    StrokeWorker* selectWorker;
    ToolInfo* selectInfo;
    // The eraser's error comes before the select stroke's. A missing worker is reported instead of
    // a missing tool, not along with it, so the row with nothing at all expects two lines and not
    // four.
    Calls traces;
    bool eraser, select;
  };
  const Case kCases[] = {
      {"nothing at all",
       nullptr,
       nullptr,
       nullptr,
       nullptr,
       {"E QX: not yet EraserWorker", "E QX: not yet SelectWorker"},
       false,
       false},
      {"workers without tools",
       nullptr,
       workers.eraser(),
       workers.select(),
       nullptr,
       {"E QX: not yet toolEraser", "E QX: not yet toolSelect"},
       false,
       false},
      {"an eraser slot holding another tool",
       notAnEraser.get(),
       workers.eraser(),
       workers.select(),
       selectTool.get(),
       {"E QX: not yet toolEraser"},
       false,
       true},
      {"tools without workers",
       eraserTool.get(),
       nullptr,
       nullptr,
       selectTool.get(),
       {"E QX: not yet EraserWorker", "E QX: not yet SelectWorker"},
       false,
       false},
      {"everything", eraserTool.get(), workers.eraser(), workers.select(), selectTool.get(), {}, true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TraceLog trace;
    InputDisposer disposer(TRUE);
    disposer.prepareStrokes(c.eraserInfo, c.eraserWorker, Matrix23(), c.selectWorker, c.selectInfo);
    // Only the errors are compared, because the threads of the workers built above may trace their
    // start during any row.
    EXPECT_EQ(errorsOf(trace.take()), c.traces);
    EXPECT_EQ(disposer.eraserStroke() != nullptr, c.eraser);
    EXPECT_EQ(disposer.selectStroke() != nullptr, c.select);
    // Made once: the next touch keeps them.
    Stroke* eraser = disposer.eraserStroke();
    Stroke* select = disposer.selectStroke();
    disposer.prepareStrokes(eraserTool.get(), workers.eraser(), Matrix23(), workers.select(), selectTool.get());
    // Compared only where the first call made a stroke. Elsewhere the pointer was null and this
    // second call, which has everything it needs, may make one.
    if (c.eraser) EXPECT_EQ(disposer.eraserStroke(), eraser);
    if (c.select) EXPECT_EQ(disposer.selectStroke(), select);
  }

  // A contact routed to a stroke that could not be made is recorded and reaches nothing.
  InputDisposer disposer(TRUE);
  // The workers are there but both tools are missing, so neither stroke is made.
  disposer.prepareStrokes(nullptr, workers.eraser(), Matrix23(), workers.select(), nullptr);
  disposer.setMode(0x20);
  Ptr<Stroke> tool = Stroke::make<CallStroke>("tool", &calls);
  disposer.down(tool, 1, TRUE, 10, 10, 10, 0);
  // The state comes from the mode and does not depend on the stroke being there. The contact does
  // not fall back to the tool stroke either, as the empty list at the end shows.
  EXPECT_EQ(disposer.stateOf(1), InputDisposer::kEraserStroke);
  disposer.move(1, 20, 10, 10, 10);
  disposer.up(1, 30, 10, 10, 20);
  EXPECT_TRUE(calls.empty());
}

// A pen stand-in on the real pen worker that notes the eraser paths handed to it.
class HandedPen : public testsupport::RecordingStroke {
 public:
  using RecordingStroke::RecordingStroke;
  // Appends to handed_, so a path handed over twice would show up as a longer list. A point whose
  // flag is set ends in "|".
  void applyEraserPath(const CArray<QuilloraWidthPoint>& path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const QuilloraWidthPoint& p : path) {
      char text[48];
      std::snprintf(text, sizeof text, "%g,%g w%g%s", p.x, p.y, p.width, p.flag ? "|" : "");
      handed_.push_back(text);
    }
  }
  // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
  Calls handed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return handed_;
  }

 private:
  std::mutex mutex_;
  Calls handed_;
};

// Uses the real eraser tool and the real workers, unlike the tests above, so strokes are released
// on worker threads and the tests have to wait for it.
class InputDisposerRelease : public ::testing::Test {
 protected:
  InputDisposerRelease() : workers(&view, &clock), eraserTool(StrokeEraser::createToolInfo(nullptr)) {
    eraserTool->prepare(workers.eraser(), 64, 48);
  }
  ~InputDisposerRelease() override {
    // The strokes are freed in the destructor's body, while the workers, the view and the clock
    // still exist. free must stand a second call: a stroke can be in the list twice, and one test
    // has already freed its eraser through releaseStrokes.
    for (Ptr<Stroke>& s : made) s->free();
    dispatcher.runWakes();
  }
  // Stands for the view's call before a touch down. Without a select tool only the eraser is made.
  // The stroke is added to made even when it was kept from the call before.
  void prepare() {
    disposer.prepareStrokes(eraserTool.get(), workers.eraser(), Matrix23(), workers.select(), nullptr);
    if (disposer.eraserStroke()) made.push_back(disposer.eraserStroke());
  }
  // Waits until the worker thread has marked stroke released.
  bool awaitReleased(Stroke& stroke) {
    return testsupport::awaitTrue([&] { return stroke.isReleased(); });
  }

  TraceLog trace;
  UiDispatcher dispatcher;
  FakeClock clock;
  FakeView view{64, 48};
  ViewStrokeWorkers workers;
  InputDisposer disposer{TRUE};
  Ptr<ToolInfo> eraserTool;
  std::vector<Ptr<Stroke>> made;  // counted
};

TEST_F(InputDisposerRelease, ThePalmErasersPathGoesToTheLivePenWhichIsThenReleased) {
  disposer.setPalmSize(30);
  Ptr<HandedPen> pen = Stroke::make<HandedPen>(workers.pen(), 64, 48, 500);
  made.push_back(pen);
  // Ticks are taken from the fake clock, so the input's times and the workers' delays share one
  // time base.
  const uint32_t t = clock.now();
  prepare();
  disposer.down(pen, 1, TRUE, 5, 5, 4, t);  // a finger writing
  disposer.move(1, 15, 5, 4, t + 10);
  prepare();
  disposer.down(pen, 2, TRUE, 20, 30, 8, t + 20);  // the side of the hand
  // This comes 40 ms after the contact's down, inside the window, and 40 is above the palm size of
  // 30. The contact is cancelled in the pen and begins in the eraser here, so the eraser's path
  // starts at 24,30 and not at 20,30.
  disposer.move(2, 24, 30, 40, t + 60);
  disposer.move(2, 40, 30, 40, t + 80);
  disposer.up(2, 40, 30, 40, t + 100);
  auto* palm = dynamic_cast<StrokeEraser*>(disposer.eraserStroke());
  ASSERT_TRUE(palm);
  ASSERT_TRUE(pen->awaitRendered(2));
  EXPECT_FALSE(pen->isReleased()) << "the finger is still down";
  // The palm's contact is up, so its eraser is released once its delay has passed on the fake
  // clock. The pen's finger never lifts, so its release has to come from the hand-over below.
  clock.advance(1000);
  ASSERT_TRUE(awaitReleased(*palm));

  // What the view's Stroke_OnStroke does with the released palm eraser.
  disposer.onStrokeReleased(palm, pen.get());
  EXPECT_EQ(disposer.eraserStroke(), nullptr) << "the next touch makes a new one";
  // The width is twice the contact's size, 2 * 40 = 80. The three points are the down made from
  // the palm's first large move, the second move and the up, which carries the flag.
  EXPECT_EQ(pen->handed(), (Calls{"24,30 w80", "40,30 w80", "40,30 w80|"}));
  EXPECT_TRUE(pen->isReleased()) << "released before onStrokeReleased returned";
  // Shows that the pen was released through the worker's waiting release.
  EXPECT_GE(trace.count("I StrokeWorker: (1) ReleaseStroke wait"), 1);

  prepare();
  EXPECT_NE(disposer.eraserStroke(), nullptr);
  // The old eraser is still referenced by made, so its memory cannot be reused for the new one and
  // comparing the addresses is meaningful.
  EXPECT_NE(disposer.eraserStroke(), palm);
}

TEST_F(InputDisposerRelease, OtherStrokesAndAMissingPenChangeNothingButTheEraserReference) {
  Ptr<HandedPen> pen = Stroke::make<HandedPen>(workers.pen(), 64, 48, 500);
  made.push_back(pen);
  prepare();
  // A bare pointer is enough: made keeps the stroke alive after the router has dropped it.
  Stroke* palm = disposer.eraserStroke();
  disposer.onStrokeReleased(pen.get(), nullptr);
  EXPECT_EQ(disposer.eraserStroke(), palm) << "the released stroke is not the router's eraser";
  // Without a tool stroke there is nowhere to hand the path; the router still has to let go of its
  // eraser so that a new one can be made.
  disposer.onStrokeReleased(palm, nullptr);
  EXPECT_EQ(disposer.eraserStroke(), nullptr);
  EXPECT_TRUE(pen->handed().empty());
  EXPECT_FALSE(pen->isReleased());
}

TEST_F(InputDisposerRelease, ReleaseStrokesFreesBothAndForgetsTheContacts) {
  Calls calls;
  Ptr<ToolInfo> selectTool = new StandInSelectTool(&calls);
  // Called directly and not through prepare(), which passes no select tool and would leave that
  // stroke unmade.
  disposer.prepareStrokes(eraserTool.get(), workers.eraser(), Matrix23(), workers.select(), selectTool.get());
  // These references keep both strokes alive after the router drops them, so that isFreed can
  // still be asked.
  Ptr<Stroke> eraser = disposer.eraserStroke();
  Ptr<Stroke> select = disposer.selectStroke();
  made.push_back(eraser);
  Ptr<Stroke> tool = Stroke::make<CallStroke>("tool", &calls);
  disposer.down(tool, 1, TRUE, 10, 10, 1, 0);
  disposer.releaseStrokes(workers.eraser(), workers.select());
  EXPECT_TRUE(eraser->isFreed());
  EXPECT_TRUE(select->isFreed());
  EXPECT_EQ(disposer.eraserStroke(), nullptr);
  EXPECT_EQ(disposer.selectStroke(), nullptr);
  // The contact was down when the strokes were released. Its move and up now reach nothing, and
  // the expected list has no "tool cancel 1" either: forgetting a contact does not cancel it in
  // the tool stroke.
  disposer.move(1, 20, 10, 1, 10);
  disposer.up(1, 30, 10, 1, 20);
  EXPECT_EQ(calls, Calls{"tool down 1 10,10 -1"});
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
