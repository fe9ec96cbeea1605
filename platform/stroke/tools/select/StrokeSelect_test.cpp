// The select tool on its real parts: the view's real select worker thread (id 20), a real
// archive on a memory store with its channel threads, and a view that does what the board
// views do with the stroke's reports. Scripted contacts on a page of three pictures are
// checked as the page's selection owners and order and the versions committed; then the
// commands, paste, the outline's pacing, a command storm during a drag under a watchdog,
// and the pictures a user sees. Runs under ThreadSanitizer too.
#include "platform/stroke/tools/select/StrokeSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/archive/ArchiveTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/PageTestSupport.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/tools/select/SelectTestSupport.h"
#include "platform/stroke/tools/select/StrokeSelectDrawable.h"
#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraBitmapObject;
using document::QuilloraObject;
using document::QuilloraPage;
using testsupport::FakeClock;
using testsupport::UiDispatcher;
using testsupport::PageView;
using testsupport::ProbeSelect;
using testsupport::TraceLog;
using testsupport::Watchdog;

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kOwner = StrokeWorker::kSelectWorker;

// A 20 x 22 picture of one colour inside a darker two-pixel frame.
Ptr<document::QuilloraResourceBitmap> framedPicture(uint32_t argb) {
  return document::testsupport::picture(20, 22, [argb](int u, int v) {
    const bool frame = u < 2 || v < 2 || u >= 18 || v >= 20;
    return frame ? (argb & 0xFF000000u) | ((argb >> 1) & 0x7F7F7F) : argb;
  });
}

// Three pictures on a 400 x 300 page shown 1:1: A (red) around (80, 90), B (green) around
// (200, 150), C (blue) around (320, 210), each 60 x 66.
class SelectTest : public ::testing::Test {
 protected:
  struct Placed {
    const char* name;
    float cx, cy;
  };
  static constexpr Placed kObjects[3] = {{"A", 80, 90}, {"B", 200, 150}, {"C", 320, 210}};

  void SetUp() override {
    ASSERT_TRUE(note.attach());
    // The view and its strokes answer to a dispatcher whose time the test moves; the
    // archive's channel stays on the note's own.
    viewDispatcher.reset(new UiDispatcher());
    view.reset(new PageView(note.archive.get(), static_cast<int>(kWidth * viewScale),
                            static_cast<int>(kHeight * viewScale), Matrix23(viewScale, 0, 0, viewScale, 0, 0), &clock));
  }
  void TearDown() override {
    view.reset();
    viewDispatcher.reset();
  }

  // Commits the three pictures as one version, with the flags of "A B!2 C" (A with none,
  // B with 0x2 ...), and shows the page.
  void placeObjects(const std::string& flags = "A B C") {
    Ptr<QuilloraPage> page = note.archive->getEditPage(false);
    Ptr<document::QuilloraDocument> doc = note.archive->getEditDocument(false);
    ASSERT_TRUE(page && doc);
    const uint32_t colours[3] = {0xFFE04848, 0xFF3CB44B, 0xFF4363D8};
    std::istringstream words(flags);
    for (const Placed& placed : kObjects) {
      std::string word;
      words >> word;
      const size_t bang = word.find('!');
      const uint8_t bits = static_cast<uint8_t>(bang == std::string::npos ? 0 : std::stoi(word.substr(bang + 1)));
      Ptr<document::QuilloraResourceBitmap> picture = framedPicture(colours[&placed - kObjects]);
      names[picture.get()] = placed.name;
      ASSERT_TRUE(note.archive->addResource(picture));
      Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture, bits, 3.0f, 0.0f, placed.cx, placed.cy);
      ASSERT_TRUE(note.archive->addObject(object));
      page->insert(page->count(), object);
    }
    ASSERT_TRUE(note.archive->commitPage(page));
    doc->replacePage(note.archive->getPageIndex(), page->id());
    ASSERT_TRUE(note.archive->commitDocument(doc, true));
    ASSERT_TRUE(settled());
    versionsBefore = note.archive->historyIds().GetSize();
    view->repaintAll();
  }

  // Runs the UI thread's queues until nothing more arrives; false when they never rest.
  bool ui() {
    for (int round = 0; round < 200; ++round) {
      const size_t ran = note.dispatcher.runWakes() + viewDispatcher->runWakes();
      if (ran == 0) return true;
    }
    return false;
  }
  // The worker has handled every point given, and the UI thread has caught up.
  void step() {
    ASSERT_TRUE(view->select()->awaitHandled());
    ASSERT_TRUE(ui());
  }
  // Every version committed has been acknowledged by the store.
  bool settled() {
    return note.pumpUntil([&] {
      viewDispatcher->runWakes();
      const CArray<int64_t>& ids = note.archive->historyIds();
      return note.archive->historyConfirmed() && ids.GetSize() > 0 && note.archive->document() && ids[ids.GetSize() - 1] == note.archive->document()->id();
    });
  }
  int versionsAdded() { return settled() ? note.archive->historyIds().GetSize() - versionsBefore : -1; }

  // The edit page as "A@20 B!1 C": name, selection owner, flags, bottom first.
  std::string describe() {
    Ptr<QuilloraPage> page = note.archive->getEditPage(false);
    std::string out;
    for (int i = 0; page && i < page->count(); ++i) {
      auto* object = dynamic_cast<QuilloraBitmapObject*>(page->objectAt(i));
      out += i ? " " : "";
      out += object ? names[object->resource().get()] : "?";
      if (page->objectAt(i)->owner() != 0) out += "@" + std::to_string(page->objectAt(i)->owner());
      if (page->objectAt(i)->flags() != 0) out += "!" + std::to_string(page->objectAt(i)->flags());
    }
    return out;
  }
  // The page centre of the object named name (the top-most of that name).
  PointF centreOf(const std::string& name) {
    Ptr<QuilloraPage> page = note.archive->getEditPage(false);
    for (int i = page->count() - 1; i >= 0; --i) {
      auto* object = dynamic_cast<QuilloraBitmapObject*>(page->objectAt(i));
      if (object && names[object->resource().get()] == name) {
        const RectF b = object->bounds();
        return PointF{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
      }
    }
    return PointF{NAN, NAN};
  }

  // Runs a script of contacts and commands, ops separated by ';':
  //   d1 80,90  m1 90,90  u1 90,90   down, move, up of contact 1, each handled at once
  //   M1 80,90>140,90/12             12 moves from the first point to the second
  //   qd1 80,90 (qm, qu)             queued only; "step" has them handled together
  //   all, none                      select all, deselect all (control 0 and 1)
  //   R                              the view releases the stroke
  //   ?zoom                          the mode is ZOOM and no lasso dot is shown
  void run(const std::string& script) {
    std::istringstream ops(script);
    std::string op;
    while (std::getline(ops, op, ';')) {
      op.erase(0, op.find_first_not_of(' '));
      if (op.empty()) continue;
      SCOPED_TRACE(op);
      char kind, to;
      int id, n;
      float x, y, x1, y1;
      const bool queued = op[0] == 'q';
      const char* body = op.c_str() + (queued ? 1 : 0);
      if (op == "all" || op == "none") {
        view->select()->control(op == "all" ? StrokeSelect::kSelectAll : StrokeSelect::kDeselectAll,
                                note.archive.get());
        ASSERT_TRUE(ui());
      } else if (op == "step") {
        step();
      } else if (op == "R") {
        ASSERT_NE(view->current(), nullptr);
        Ptr<ProbeSelect> released = view->current();
        view->workers().select()->ReleaseStroke(TRUE);
        ASSERT_TRUE(ui());
        EXPECT_TRUE(released->isFreed());
        EXPECT_EQ(view->current(), nullptr);
      } else if (op == "?zoom") {
        ProbeSelect* stroke = view->select();
        EXPECT_EQ(stroke->gestureMode(), StrokeSelect::kZoomMode);
        os::MutexLock lock(stroke->renderMutex());
        EXPECT_EQ(stroke->drawable()->coverage()->touchedBox(), IRect::empty());
        EXPECT_TRUE(dotsCleared());
      } else if (std::sscanf(body, "M%d %f,%f>%f,%f/%d", &id, &x, &y, &x1, &y1, &n) == 6) {
        for (int i = 1; i <= n; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(n);
          view->select()->move(static_cast<uint32_t>(id), x + (x1 - x) * t, y + (y1 - y) * t, -1, ++tick);
          if (!queued) step();
        }
      } else if (std::sscanf(body, "%c%d %f,%f%c", &kind, &id, &x, &y, &to) == 4) {
        ProbeSelect* stroke = view->select();
        if (kind == 'd') stroke->down(static_cast<uint32_t>(id), x, y, -1, ++tick);
        if (kind == 'm') stroke->move(static_cast<uint32_t>(id), x, y, -1, ++tick);
        if (kind == 'u') stroke->up(static_cast<uint32_t>(id), x, y, -1, ++tick);
        if (!queued) step();
      } else {
        ADD_FAILURE() << "unknown op";
      }
    }
  }
  // No lasso dot is left in the coverage.
  bool dotsCleared() {
    const wCalcBitmap8& coverage = *view->select()->drawable()->coverage();
    for (int y = 0; y < coverage.height(); ++y) {
      for (int x = 0; x < coverage.width(); ++x) {
        if (coverage.row(y)[x] != 0) return false;
      }
    }
    return true;
  }

  document::ZlibPngCodec codec;
  document::ScopedPngCodec useCodec{&codec};
  TraceLog trace;
  document::testsupport::ArchiveOnStore note{kWidth, kHeight};
  std::unique_ptr<UiDispatcher> viewDispatcher;
  FakeClock clock;
  std::unique_ptr<PageView> view;
  std::map<const document::QuilloraResource*, std::string> names;
  int versionsBefore = 0;
  float viewScale = 1.0f;  // view pixels per page unit
  uint32_t tick = 5000;
};

// "a tap, then a drag" -> "ATapThenADrag": test names from the cases' texts.
std::string caseName(const char* what) {
  std::string name;
  bool start = true;
  for (const char* c = what; *c; ++c) {
    const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (!alnum) {
      start = true;
      continue;
    }
    name += start && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    start = false;
  }
  return name;
}

struct GestureCase {
  const char* what;
  const char* flags;   // of the three objects
  const char* script;  // SelectTest::run
  const char* after;   // the page, SelectTest::describe
  int versions;        // versions committed by the script
  int skips;           // "skip last touch" traces
};

const GestureCase kGestures[] = {
    {"a tap on empty space clears the selection", "A B C", "all; d1 200,30; u1 200,30", "A B C", 0, 0},
    {"a tap on one of several selected objects leaves only it", "A B C", "all; d1 200,150; u1 200,150", "A B@20 C", 0,
     0},
    {"a down on an unselected object and a drag select it and move it; it waits to be applied", "A B C",
     "d1 80,90; M1 80,90>140,90/12; u1 140,90", "A@20 B C", 0, 0},
    {"the release after a move applies it, deselects everything and commits", "A B C",
     "d1 80,90; M1 80,90>140,90/12; u1 140,90; R", "A B C", 1, 0},
    {"a tap elsewhere after a move applies it, deselects and commits", "A B C",
     "d1 80,90; M1 80,90>140,90/12; u1 140,90; d1 200,30; u1 200,30", "A B C", 1, 0},
    {"a lasso selects what lies inside and skips a pinned object", "A B C!2",
     "d1 20,20; M1 20,20>380,20/18; M1 380,20>380,280/13; M1 380,280>20,280/18; M1 20,280>20,40/12; u1 20,30",
     "A@20 B@20 C!2", 0, 0},
    {"a lasso that starts outside the selection clears it first", "A B C",
     "all; d1 20,20; M1 20,20>260,20/12; M1 260,20>260,200/9; M1 260,200>20,200/12; u1 20,40", "A@20 B@20 C", 0, 0},
    {"two moving contacts zoom: mode ZOOM, the lasso dots gone, the selection scaled at the release", "A B C",
     "all; d1 175,150; d2 225,150; m1 155,150; m2 245,150; ?zoom; m1 135,150; m2 265,150; u1 135,150; "
     "u2 265,150; R",
     "A B C", 1, 0},
    {"with three contacts down the first one lifted makes no action", "A B C",
     "d1 80,90; d2 200,40; d3 300,40; u1 80,90; u2 200,40; u3 300,40", "A B C", 0, 1},
    {"two taps lifted before the view redraws are both skipped", "A B C",
     "qd1 80,90; qd2 200,150; qu1 80,90; qu2 200,150; step", "A B C", 0, 2},
    {"a tap selects a pinned object only while nothing is selected", "A B!2 C", "d1 200,150; u1 200,150", "A B@20!2 C",
     0, 0},
};

void PrintTo(const GestureCase& c, std::ostream* out) { *out << caseName(c.what); }

class SelectGestures : public SelectTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(SelectGestures, LeaveThePageAsAUserExpects) {
  const GestureCase& c = GetParam();
  placeObjects(c.flags);
  run(c.script);
  EXPECT_EQ(describe(), c.after);
  EXPECT_EQ(versionsAdded(), c.versions);
  EXPECT_EQ(trace.count("I StrokeSelect: skip last touch"), c.skips);
}

INSTANTIATE_TEST_SUITE_P(Scripts, SelectGestures, ::testing::ValuesIn(kGestures),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return caseName(info.param.what); });

TEST_F(SelectTest, AMoveIsShownAsAPendingTransformAndReachesThePageOnlyWhenApplied) {
  placeObjects();
  run("d1 80,90; M1 80,90>140,110/12; u1 140,110");
  EXPECT_EQ(describe(), "A@20 B C");
  const Matrix23 pending = view->select()->drawable()->pendingTransform();
  EXPECT_FLOAT_EQ(pending.m4, 60.0f);
  EXPECT_FLOAT_EQ(pending.m5, 20.0f);
  EXPECT_FLOAT_EQ(centreOf("A").x, 80.0f) << "not applied yet";
  run("R");
  EXPECT_FLOAT_EQ(centreOf("A").x, 140.0f);
  EXPECT_FLOAT_EQ(centreOf("A").y, 110.0f);
  EXPECT_EQ(versionsAdded(), 1);
  // The committed page is the one the store holds.
  EXPECT_EQ(note.archive->page()->id(), note.archive->document()->pageId(0));
}

TEST_F(SelectTest, TwoFingersScaleTheSelectionAboutTheirMidpoint) {
  placeObjects();
  // Both fingers go down on the selection (one elsewhere would clear it).
  run("all; d1 175,150; d2 225,150; m1 155,150; m2 245,150; ?zoom; m1 135,150; m2 265,150; u1 135,150; "
      "u2 265,150");
  EXPECT_EQ(view->select()->gestureMode(), StrokeSelect::kIdle);
  // The fingers went from 50 apart to 130 apart about (200, 150).
  const Matrix23 pending = view->select()->drawable()->pendingTransform();
  EXPECT_NEAR(pending.m0, 2.6f, 1e-4f);
  EXPECT_EQ(centreOf("A").x, 80.0f) << "not applied yet";
  run("R");
  EXPECT_NEAR(centreOf("B").x, 200.0f, 0.01f);
  EXPECT_NEAR(centreOf("B").y, 150.0f, 0.01f);
  EXPECT_NEAR(centreOf("A").x, 200.0f + (80.0f - 200.0f) * 2.6f, 0.01f);
  EXPECT_NEAR(centreOf("A").y, 150.0f + (90.0f - 150.0f) * 2.6f, 0.01f);
  EXPECT_EQ(describe(), "A B C");
  EXPECT_EQ(versionsAdded(), 1);
}

TEST_F(SelectTest, ACancelledContactTakesItsLassoDotsWithIt) {
  placeObjects();
  // Two contacts lay dots (the first has not moved away: no zoom); the first is
  // cancelled (a palm); the mode stays as it was.
  run("d1 20,20; m1 35,20; d2 20,280; m2 60,280");
  ProbeSelect* stroke = view->select();
  const int32_t mode = stroke->gestureMode();
  stroke->cancel(1, ++tick);
  ASSERT_TRUE(ui());
  EXPECT_EQ(stroke->gestureMode(), mode);
  const wCalcBitmap8& coverage = *stroke->drawable()->coverage();
  int top = 0, bottom = 0;
  for (int y = 0; y < coverage.height(); ++y) {
    for (int x = 0; x < coverage.width(); ++x) (y < 150 ? top : bottom) += coverage.row(y)[x] != 0;
  }
  EXPECT_EQ(top, 0) << "the cancelled contact's dots stay in the coverage and would show with the next lasso";
  EXPECT_GT(bottom, 0);
  run("u2 60,280");
}

struct CommandCase {
  const char* what;
  const char* flags;
  const char* setup;  // SelectTest::run
  int code;
  bool nullArgument;
  int result;
  const char* after;
  int versions;
};

const CommandCase kCommands[] = {
    {"delete", "A B C", "d1 200,150; u1 200,150", 3, true, 1, "A C", 1},
    {"bring to front", "A B C", "d1 200,150; u1 200,150", 4, true, 1, "A C B@20", 1},
    {"send to back", "A B C", "d1 200,150; u1 200,150", 5, true, 1, "B@20 A C", 1},
    {"bring to front refused without a selection", "A B C", "", 4, true, 0, "A B C", 0},
    {"protect", "A B C", "d1 200,150; u1 200,150", 13, true, 1, "A B@20!1 C", 1},
    {"protect with every selected object protected already: 1, nothing changes", "A!1 B!1 C!1", "all", 13, true, 1,
     "A@20!1 B@20!1 C@20!1", 0},
    {"unprotect", "A B!1 C", "d1 200,150; u1 200,150", 14, true, 1, "A B@20 C", 1},
    {"pin a single selection", "A B C", "d1 200,150; u1 200,150", 18, true, 1, "A B@20!2 C", 1},
    {"pin refused with several selected", "A B C", "all", 18, true, 0, "A@20 B@20 C@20", 0},
    {"unpin the pinned object", "A B!2 C", "d1 200,150; u1 200,150", 19, true, 1, "A B@20 C", 1},
    {"delete refused for a pinned object", "A B!2 C", "d1 200,150; u1 200,150", 3, true, 0, "A B@20!2 C", 0},
    {"copy", "A B C", "d1 200,150; u1 200,150", 30, false, 1, "A B@20 C", 1},
    {"cut", "A B C", "d1 200,150; u1 200,150", 31, false, 1, "A C", 1},
    {"select all without an archive", "A B C", "", 0, true, 0, "A B C", 0},
    {"deselect all without an archive", "A B C", "all", 1, true, 0, "A@20 B@20 C@20", 0},
    {"copy without a list", "A B C", "d1 200,150; u1 200,150", 30, true, 0, "A B@20 C", 0},
    {"cut without a list", "A B C", "d1 200,150; u1 200,150", 31, true, 0, "A B@20 C", 0},
    {"paste without a list", "A B C", "", 32, true, 0, "A B C", 0},
    {"an unknown code", "A B C", "all", 99, true, 0, "A@20 B@20 C@20", 0},
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << caseName(c.what); }

class SelectCommands : public SelectTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SelectCommands, RunAtOnceAndCommit) {
  const CommandCase& c = GetParam();
  placeObjects(c.flags);
  run(c.setup);
  Ptr<document::testsupport::ObjectList> list = new document::testsupport::ObjectList();
  EXPECT_EQ(view->select()->control(c.code, c.nullArgument ? nullptr : list.get()), c.result);
  ASSERT_TRUE(ui());
  EXPECT_EQ(describe(), c.after);
  EXPECT_EQ(versionsAdded(), c.versions);
  EXPECT_EQ(view->select()->pendingOps(), 0u) << "a command waits";
  if (c.code == StrokeSelect::kCopy || c.code == StrokeSelect::kCut) {
    EXPECT_EQ(list->count(), c.result);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, SelectCommands, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return caseName(info.param.what); });

TEST_F(SelectTest, SameToolAndTheStateQueries) {
  placeObjects("A B!2 C");
  ProbeSelect* stroke = view->select();
  EXPECT_EQ(stroke->control(StrokeSelect::kSameTool, StrokeSelect::createToolInfo().get()), 1);
  EXPECT_EQ(stroke->control(StrokeSelect::kSameTool, nullptr), 0);
  EXPECT_EQ(stroke->control(StrokeSelect::kSameTool, note.archive.get()), 0);
  EXPECT_EQ(stroke->control(StrokeSelect::kAnySelected, nullptr), 0);
  run("d1 200,150; u1 200,150");
  // The pinned object alone: state 2.
  EXPECT_EQ(stroke->control(StrokeSelect::kPinnedIsSelected, nullptr), 1);
  EXPECT_EQ(stroke->control(StrokeSelect::kNotPinnedSelection, nullptr), 0);
  EXPECT_EQ(stroke->control(StrokeSelect::kAnySelectedToo, nullptr), 1);
  EXPECT_EQ(stroke->control(StrokeSelect::kSingleSelection, nullptr), 1);
  EXPECT_EQ(stroke->control(StrokeSelect::kSomeUnprotected, nullptr), 1);
  EXPECT_EQ(stroke->control(StrokeSelect::kSomeProtected, nullptr), 0);
}

TEST_F(SelectTest, PastingTwiceStepsTheSecondCopyByAFortiethAndATwentyFirstOfThePage) {
  placeObjects();
  run("d1 200,150; u1 200,150");
  Ptr<document::testsupport::ObjectList> list = new document::testsupport::ObjectList();
  ASSERT_EQ(view->select()->control(StrokeSelect::kCopy, list.get()), 1);
  ASSERT_EQ(list->count(), 1);
  ASSERT_EQ(view->select()->control(StrokeSelect::kPaste, list.get()), 1);
  ASSERT_TRUE(ui());
  EXPECT_EQ(describe(), "A B C B@20");
  const PointF first = centreOf("B");
  ASSERT_EQ(view->select()->control(StrokeSelect::kPaste, list.get()), 1);
  ASSERT_TRUE(ui());
  EXPECT_EQ(describe(), "A B C B B@20");
  const PointF second = centreOf("B");
  EXPECT_NEAR(first.x, 200.0f + kWidth / 40.0f, 1e-3f);
  EXPECT_NEAR(second.x - first.x, kWidth / 40.0f, 1e-3f);
  EXPECT_NEAR(second.y - first.y, kHeight / 21.0f, 1e-3f);
  EXPECT_EQ(view->select()->selectionState(), StrokeSelect::kSelected);
  EXPECT_EQ(versionsAdded(), 3) << "the copy and both pastes";
}

TEST_F(SelectTest, AnActionOfAnUnknownKindIsTracedAndDropped) {
  placeObjects();
  ProbeSelect* stroke = view->select();
  stroke->queueAction(7, 3);
  view->repaintAll();  // the view draws the stroke, which handles its actions
  ASSERT_TRUE(ui());
  EXPECT_EQ(trace.count("E QX: ProcessStroke error : 7"), 1);
  view->repaintAll();
  EXPECT_EQ(trace.count("E QX: ProcessStroke error : 7"), 1) << "dropped";
  EXPECT_EQ(describe(), "A B C");
}

// A move that is shown but not yet applied must not be lost when the view asks for a
// select all or deselect all: both reset the transforms.
class SelectAllAfterAMove : public SelectTest, public ::testing::WithParamInterface<int> {};

TEST_P(SelectAllAfterAMove, KeepsTheMove) {
  placeObjects();
  run("d1 80,90; M1 80,90>140,90/12; u1 140,90");
  view->select()->control(GetParam(), note.archive.get());
  ASSERT_TRUE(ui());
  EXPECT_FLOAT_EQ(centreOf("A").x, 140.0f);
  EXPECT_EQ(versionsAdded(), 1) << "the move is committed";
  run("R");
  EXPECT_FLOAT_EQ(centreOf("A").x, 140.0f);
}

INSTANTIATE_TEST_SUITE_P(Codes, SelectAllAfterAMove,
                         ::testing::Values(StrokeSelect::kSelectAll, StrokeSelect::kDeselectAll));

// The dashes move every 50 ms: while a selection is shown one frame is armed at a time,
// due at the next multiple of 50 ms, and a redraw never asks for another at once.
TEST_F(SelectTest, TheOutlineIsRedrawnEveryFiftyMillisecondsWhileASelectionIsShown) {
  placeObjects();
  run("all");
  ProbeSelect* stroke = view->select();
  EXPECT_TRUE(ui()) << "the UI thread comes to rest";
  EXPECT_TRUE(stroke->isAnimating());
  view->calls.clear();
  viewDispatcher->onTimer();
  EXPECT_TRUE(view->calls.empty()) << "no frame before its time";
  // The view dispatcher's own time passes (the clock the dashes read is the workers').
  for (int frame = 1; frame <= 3; ++frame) {
    view->calls.clear();
    viewDispatcher->now.store(viewDispatcher->now.load() + 50);
    viewDispatcher->onTimer();
    EXPECT_EQ(view->calls, std::vector<std::string>{"update 0"}) << frame;
    EXPECT_TRUE(stroke->isAnimating());
    EXPECT_TRUE(ui());
  }
  // Nothing selected: the frame that comes redraws nothing and arms no other.
  run("none");
  view->calls.clear();
  viewDispatcher->now.store(viewDispatcher->now.load() + 50);
  viewDispatcher->onTimer();
  EXPECT_TRUE(view->calls.empty());
  EXPECT_FALSE(stroke->isAnimating());
}

// A command arriving while the worker thread handles a drag: the UI thread takes the
// stroke's render mutex (commit) and the worker's mutex (reports) in the same order as the
// worker thread does. Repeated many times under a watchdog; TSan sees the shared state.
TEST_F(SelectTest, CommandsDuringADragNeverDeadlock) {
  Watchdog watchdog(std::chrono::seconds(120), "commands during a drag");
  placeObjects();
  run("all; d1 80,90; m1 90,90; m1 100,90; m1 110,90");
  ProbeSelect* stroke = view->select();
  const int codes[] = {StrokeSelect::kBringToFront, StrokeSelect::kSendToBack, StrokeSelect::kDeselectAll,
                       StrokeSelect::kSelectAll,    StrokeSelect::kProtect,    StrokeSelect::kUnprotect};
  for (int i = 0; i < 200; ++i) {
    const float x = 110.0f + static_cast<float>(i % 40);
    stroke->move(1, x, 90.0f + static_cast<float>(i % 7), -1, ++tick);
    const int code = codes[i % 6];
    const bool withArchive = code == StrokeSelect::kSelectAll || code == StrokeSelect::kDeselectAll;
    stroke->control(code, withArchive ? note.archive.get() : nullptr);
    note.dispatcher.runWakes();
    viewDispatcher->runWakes();
  }
  run("u1 120,90");
  EXPECT_TRUE(settled());
  EXPECT_EQ(note.archive->getEditPage(false)->count(), 3);
}

// The page shown at twice its size: input, dots and hit radius are in view pixels, moves in
// page units.
class SelectScaledTest : public SelectTest {
 protected:
  SelectScaledTest() { viewScale = 2.0f; }
};

// While a finger drags the selection the view redraws the boxes the stroke reports; they
// must cover the place where the selection is shown after the last step.
TEST_F(SelectScaledTest, TheBoxesRedrawnDuringAMoveCoverWhereTheSelectionEnds) {
  placeObjects();
  run("d1 160,180; M1 160,180>280,180/6");
  ProbeSelect* stroke = view->select();
  ASSERT_EQ(describe(), "A@20 B C");
  view->contactZeroBoxes.clear();
  run("M1 280,180>400,180/6");
  const IRect shown = stroke->drawable()->selectionFrameBox();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_GE(shown.left, 100 + 2 * 60 - 2) << "A (view 100..220) moved by 120 view pixels";
  IRect redrawn;
  for (const IRect& box : view->contactZeroBoxes) redrawn.unite(box);
  EXPECT_LE(redrawn.left, shown.left);
  EXPECT_LE(redrawn.top, shown.top);
  EXPECT_GE(redrawn.right, shown.right) << testsupport::boxText(redrawn) << " " << testsupport::boxText(shown);
  EXPECT_GE(redrawn.bottom, shown.bottom);
  run("u1 400,180; R");
  EXPECT_FLOAT_EQ(centreOf("A").x, 80.0f + 120.0f);
  EXPECT_EQ(versionsAdded(), 1);
}

TEST_F(SelectScaledTest, LassoDotsLieTwentyViewPixelsApart) {
  placeObjects();
  // A second contact stays down: with one contact alone the lasso's first dots go once it
  // has moved away.
  run("d2 20,500; d1 20,20; m1 65,20");
  std::vector<StrokeSelect::IdSelPoint> dots = view->select()->dotsShown();
  dots.erase(std::remove_if(dots.begin(), dots.end(), [](const StrokeSelect::IdSelPoint& d) { return d.id != 1; }),
             dots.end());
  ASSERT_EQ(dots.size(), 3u);
  EXPECT_FLOAT_EQ(dots[1].x - dots[0].x, 20.0f);
  EXPECT_FLOAT_EQ(dots[2].x - dots[1].x, 20.0f);
  run("u1 65,20; u2 20,500");
}

// The dots are drawn with primitives the coverage does not record, so they are not in what
// its Clear wipes: a stroke that ends during a lasso must not leave them to the next.
TEST_F(SelectTest, ANewStrokeStartsWithoutTheDotsOfTheLastOne) {
  placeObjects();
  run("d1 20,20; M1 20,20>200,20/9; R");
  ASSERT_EQ(view->current(), nullptr);
  ProbeSelect* next = view->select();
  EXPECT_TRUE(next->dotsShown().empty());
  EXPECT_TRUE(dotsCleared());
}

// A page whose every place is taken: an object that sits on every key point.
class Everywhere : public document::testsupport::FakeObject {
 public:
  Everywhere() : FakeObject("everywhere", RectF(0, 0, 400, 300)) {}
  document::QuilloraPoint* checkKeyPoint(const document::QuilloraPoint* key, const Matrix23* m,
                                         document::QuilloraPoint& out) override {
    if (!key) return FakeObject::checkKeyPoint(key, m, out);
    out = *key;
    return &out;
  }
};

// The steps of a paste need not come back to exactly the identity (here the columns run
// -5, 5, 15 ... and never 0), so without a bound a full page would hold the UI thread.
TEST(StrokeSelectPaste, APageWithNoFreePlacePastesNothingAndEnds) {
  Watchdog watchdog(std::chrono::seconds(60), "a paste onto a full page");
  TraceLog trace;
  Ptr<QuilloraPage> page = new QuilloraPage(0, 400, 300);
  page->insert(0, new Everywhere());
  Ptr<document::testsupport::ObjectList> clipboard = new document::testsupport::ObjectList();
  clipboard->insert(0, document::testsupport::FakeObject::make("q", 0, 0, 10, 10));
  EXPECT_FALSE(StrokeSelect::pasteInto(*page, *clipboard, kOwner));
  EXPECT_EQ(page->count(), 1);
  EXPECT_EQ(trace.count("E StrokeSelect: paste: no free place"), 1);
  // A free place is taken at once.
  Ptr<QuilloraPage> empty = new QuilloraPage(0, 400, 300);
  EXPECT_TRUE(StrokeSelect::pasteInto(*empty, *clipboard, kOwner));
  ASSERT_EQ(empty->count(), 1);
  EXPECT_EQ(empty->objectAt(0)->owner(), kOwner);
}

TEST_F(SelectTest, ToolAndItsStroke) {
  EXPECT_EQ(StrokeSelect::toolBytes().size(), 1);
  EXPECT_EQ(StrokeSelect::toolBytes().data()[0], 1);
  StrokeSelect::installToolInfo();
  Ptr<ToolInfo> tool = ToolInfo::create(StrokeSelect::toolBytes());
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->releaseDelay(), 0);
  EXPECT_EQ(isSelectToolInfo(tool.get()), 1);
  EXPECT_EQ(isEraserToolInfo(tool.get()), 0);
  tool->prepare(view->workers().select(), kWidth, kHeight);
  Ptr<Stroke> made = tool->createStroke(view->workers().select(), nullptr, Matrix23());
  ASSERT_TRUE(made);
  EXPECT_NE(dynamic_cast<StrokeSelect*>(made.get()), nullptr);
  EXPECT_EQ(made->releaseDelay(), -1);
  EXPECT_TRUE(made->acceptsInput());
  EXPECT_EQ(made->control(StrokeSelect::kSameTool, tool.get()), 1);
  made->free();
  ToolInfo::install(ToolInfo::kSelect, nullptr);
}

// What a user sees: a lasso being drawn, then the selection with its dashed outline.
TEST_F(SelectTest, PicturesOfALassoInProgressAndOfASelection) {
  placeObjects();
  run("d1 30,30; M1 30,30>250,40/11; M1 250,40>260,200/8; M1 260,200>40,210/11");
  const bitmap::wBitmap32& screen = *view->screen();
  // Dots: a yellow core somewhere along the path, black rings around it.
  int yellow = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) yellow += (screen.row(y)[x] & 0xFFFFFF) == 0xFFFF00;
  }
  EXPECT_GT(yellow, 20);
  EXPECT_TRUE(document::testsupport::writePngFile(screen, "select_lasso.png"));

  run("u1 40,60");
  EXPECT_EQ(describe(), "A@20 B@20 C");
  // A selected picture shows as a grey silhouette; C keeps its colour.
  const uint32_t inA = screen.row(90)[80], inC = screen.row(210)[320];
  EXPECT_EQ((inA >> 16) & 0xFF, (inA >> 8) & 0xFF) << std::hex << inA;
  EXPECT_EQ(inC, 0xFF4363D8u) << std::hex << inC;
  EXPECT_TRUE(document::testsupport::writePngFile(screen, "select_outline.png"));
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
