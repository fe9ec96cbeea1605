// The eraser on its real worker, committing into a real archive of a memory store: the
// tool and its strokes, the cursor, the path in the coverage with the background showing
// through it (the pixel rule), cancel, and the commit over the page's objects (cut,
// removed, left, locked, placeholders), a fast swipe included.
#include "platform/stroke/tools/eraser/StrokeEraser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/archive/NullObject.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using document::QuilloraPoint;
using document::QuilloraWidthPoint;
using Object = StrokeDrawNormal::MyObject;
using testsupport::normalObject;
using testsupport::PenRig;
using testsupport::TraceLog;

// Opaque and unlike the ink colours the tests use, so a pixel equal to it can only have come
// through from the background.
constexpr uint32_t kPaper = 0xFFF4F0E0;

// A pen view (PenRig) with the eraser worker beside the pen worker and the eraser's tool
// on a background bitmap of paper.
class EraserRig : public PenRig {
 public:
  // The second worker shares the rig's view and clock, so eraser updates land in the same
  // view.calls and ticks from clock.now() suit both workers.
  explicit EraserRig(int width = 160, int height = 120)
      : PenRig(width, height),
        eraserWorker(new StrokeWorker(&view, StrokeWorker::kEraserWorker, &clock)),
        background(bitmap::testsupport::filledBitmap32(width, height, kPaper)),
        width_(width),
        height_(height) {
    // The page is given the view's own size, so one page unit is one pixel and the tests can read
    // input coordinates directly as bitmap positions.
    eraserWorker->setViewMapping(0, 0, width, height, static_cast<float>(width), static_cast<float>(height));
    tool = ToolInfo::createEraser(background);
    // Puts the coverage bitmap for this size into the worker's cache, where eraserCoverage later
    // looks it up.
    tool->prepare(eraserWorker.get(), width, height);
  }
  // The view lets go of its stroke before the strokes are freed, and the worker is detached last,
  // while the rig still holds it. The base rig is torn down after this body.
  ~EraserRig() {
    view.toolStroke = nullptr;
    for (Ptr<Stroke>& stroke : erasers) stroke->free();
    erasers.clear();
    eraserWorker->detachNotify();
  }

  // An eraser of width (page units), kept by the rig and drawn over the view's screen.
  Ptr<StrokeEraser> eraser(float width, const Matrix23& pageToView = Matrix23()) {
    // The width travels through the serialised line style, so the strokes here are built from the
    // same bytes form that LineInfo::fromBytes reads.
    return keep(
        tool->createStroke(eraserWorker.get(), LineInfo::fromBytes(EraserLineInfo::toBytes(width)), pageToView));
  }
  Ptr<StrokeEraser> palm(const Matrix23& pageToView = Matrix23()) {
    // The cast holds because createEraser made the tool; the first test checks that type with a
    // dynamic_cast.
    return keep(
        static_cast<StrokeEraser::EraserToolInfo*>(tool.get())->createPalmStroke(eraserWorker.get(), pageToView));
  }
  // Waits until the worker has processed n points of the contact.
  bool awaitPath(StrokeEraser& stroke, uint32_t id, int n) {
    // Polls, since the path grows on the worker thread. It counts the points of this one contact,
    // down and up included, and fails if the contact has no record, as after a cancel.
    StrokeEraser::IdArrayQuilloraPoint contact{};
    return testsupport::awaitTrue([&] { return stroke.contactOf(id, contact) && contact.path.GetSize() >= n; });
  }
  // Puts objects on the page as one version, through the archive's commit sequence.
  // Objects that already have an id (placeholders) are inserted as they are.
  bool place(const std::vector<Ptr<QuilloraObject>>& objects) {
    // Works in the order object, page, document: the page is committed before the document takes
    // over its id. A failure at any step returns false without waiting.
    document::QuilloraArchive& archive = *note.archive;
    // Counted before the commit, so the wait at the end can tell the new version from those
    // already there.
    const int versions = archive.historyIds().GetSize();
    Ptr<document::QuilloraPage> page = archive.getEditPage(false);
    Ptr<document::QuilloraDocument> doc = archive.getEditDocument(false);
    if (!page || !doc) return false;
    for (const Ptr<QuilloraObject>& object : objects) {
      if (object->id() == 0 && !archive.addObject(object)) return false;
      // Inserting at count() appends, so the page keeps the order of the vector and tests can
      // address objects by that index.
      page->insert(page->count(), object);
    }
    if (!archive.commitPage(page)) return false;
    doc->replacePage(doc->getPageIndex(), page->id());
    if (!archive.commitDocument(doc, true)) return false;
    // Both conditions are needed: the new version must be in the history and also be confirmed, or
    // a later check on the store's records could start too early.
    return note.pumpUntil([&] { return archive.historyIds().GetSize() > versions && archive.historyConfirmed(); });
  }
  // The eraser worker's coverage bitmap.
  Ptr<wCalcBitmap8> eraserCoverage() {
    // Key and size must match those used in prepare. This is the worker's own bitmap and not a
    // copy: values filled in by hand show up in a stroke's draw.
    Ptr<bitmap::wBitmap> cached = eraserWorker->getBitmap(ToolInfo::kCalcBitmapKey, width_, height_);
    return dynamic_cast<wCalcBitmap8*>(cached.get());
  }

  Ptr<StrokeWorker> eraserWorker;  // counted
  Ptr<bitmap::wBitmap32> background;
  Ptr<ToolInfo> tool;
  std::vector<Ptr<Stroke>> erasers;  // counted

 private:
  // Holds the stroke until the rig's destructor frees it. The view shows just the latest one made;
  // a null from the tool is passed on and nothing is recorded.
  Ptr<StrokeEraser> keep(Ptr<Stroke> made) {
    if (!made) return nullptr;
    erasers.push_back(made);
    view.toolStroke = made;
    return static_cast<StrokeEraser*>(made.get());
  }
  int width_;
  int height_;
};

// Writes points as "x,y" separated by spaces, with "|" after a point whose flag is set, the end of
// a run: "100,30 100,90|".
std::string pointsText(const CArray<QuilloraPoint>& points) {
  std::string out;
  for (const QuilloraPoint& p : points) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%g,%g%s", out.empty() ? "" : " ", p.x, p.y, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

// As pointsText, with the width after a "w": two points of width 8 in one run give "20,60 w8
// 140,60 w8|".
std::string pathText(const CArray<QuilloraWidthPoint>& path) {
  std::string out;
  for (const QuilloraWidthPoint& p : path) {
    char text[48];
    std::snprintf(text, sizeof text, "%s%g,%g w%g%s", out.empty() ? "" : " ", p.x, p.y, p.width, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

// Covers what the tool reports, when it makes its bitmap, which strokes it makes and how control
// answers.
TEST(StrokeEraserTool, TheToolItsStrokesAndItsCheck) {
  EraserRig rig;
  EXPECT_EQ(testsupport::bytesOf(StrokeEraser::toolBytes()), (testsupport::ByteVector{0}));
  Ptr<ToolInfo> tool = ToolInfo::createEraser(rig.background);
  ASSERT_TRUE(dynamic_cast<StrokeEraser::EraserToolInfo*>(tool.get()));
  EXPECT_EQ(tool->releaseDelay(), 100);
  EXPECT_EQ(isEraserToolInfo(tool.get()), 1);
  EXPECT_EQ(static_cast<StrokeEraser::EraserToolInfo*>(tool.get())->background(), rig.background.get());

  TraceLog trace;
  // A new worker starts with an empty cache; the rig's own worker already holds the bitmap from
  // the rig's constructor, so no creation would be logged there.
  Ptr<StrokeWorker> fresh = new StrokeWorker(&rig.view, StrokeWorker::kEraserWorker, &rig.clock);
  tool->prepare(fresh.get(), 160, 120);
  tool->prepare(fresh.get(), 160, 120);
  EXPECT_EQ(trace.count("I StrokeEraser: create calcBitmap"), 1) << "made once, then found in the cache";
  EXPECT_EQ(tool->width(), 160);
  fresh->detachNotify();
  fresh = nullptr;

  // Empties the log, so the check two lines down sees what the refused createStroke wrote and
  // nothing earlier.
  trace.take();
  EXPECT_EQ(tool->createStroke(rig.eraserWorker.get(), nullptr, Matrix23()), nullptr) << "no line style, no stroke";
  EXPECT_TRUE(trace.take().empty());
  Ptr<StrokeEraser> eraser = rig.eraser(12);
  ASSERT_TRUE(eraser);
  EXPECT_EQ(eraser->eraserWidth(), 12.0f);
  EXPECT_EQ(eraser->releaseDelay(), 100);
  char line[64];
  // The log prints the address cut to 32 bits, so the expected text is cut the same way; on a
  // 64-bit build the full pointer would not match.
  std::snprintf(line, sizeof line, "I StrokeEraser: create Stroke %x",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(eraser.get())));
  EXPECT_EQ(trace.count(line), 1);
  Ptr<StrokeEraser> palm = rig.palm();
  ASSERT_TRUE(palm);
  // A palm stroke has no width of its own; its radius comes from the size reported with the
  // contact.
  EXPECT_EQ(palm->eraserWidth(), 0.0f);
  std::snprintf(line, sizeof line, "I StrokeEraser: create Stroke 2 %x",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(palm.get())));
  EXPECT_EQ(trace.count(line), 1);

  // An eraser without a background still counts as the same tool: the check goes by type, not by
  // instance or bitmap.
  Ptr<ToolInfo> otherEraser = ToolInfo::createEraser(nullptr);
  Ptr<ToolInfo> pen = StrokeDrawNormal::createToolInfo(100);
  struct Case {
    int code;
    JObject* arg;
    int result;
  };
  // Code -1 asks whether the argument is an eraser tool. Neither eraser here is the one that made
  // the palm stroke, which is rig.tool. Other codes answer 0 even for an eraser, and so does a
  // null argument.
  const Case kCases[] = {{-1, otherEraser.get(), 1}, {-1, tool.get(), 1},       {-1, pen.get(), 0},
                         {-2, otherEraser.get(), 0}, {0, otherEraser.get(), 0}, {-1, nullptr, 0}};
  for (const Case& c : kCases) EXPECT_EQ(palm->control(c.code, c.arg), c.result) << c.code;
}

TEST(StrokeEraserLive, TheCursorSitsUnderEachContactWithItsRadius) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    bool palm;
    float width;    // of the tool eraser, page units
    bool halfView;  // the page is twice the view's size
    float size;
    float radius;
  };
  // A palm's size is taken as the radius itself, an eraser's width as the diameter: size 40 gives
  // radius 40, width 20 gives radius 10. At half scale the width of 20 becomes 10 pixels, so
  // radius 5, and the contact size of 40 is ignored.
  const Case kCases[] = {
      {"palm: the contact size", true, 0, false, 40, 40},
      {"palm: 5000 is taken as 1000", true, 0, false, 5000, 1000},
      {"palm: a size that is not a number as 1000", true, 0, false, kNaN, 1000},
      {"palm: no size erases nothing", true, 0, false, -1, 0},
      {"palm: the size is in view pixels whatever the page", true, 0, true, 30, 30},
      {"eraser: half its width", false, 20, false, 5000, 10},
      {"eraser: half its width at the view's scale", false, 20, true, 40, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EraserRig rig;
    Matrix23 pageToView;
    if (c.halfView) {
      // The worker's mapping and pageToView must describe the same scale: a page of 320 by 240 in
      // a view of 160 by 120 is a factor of 0.5.
      rig.eraserWorker->setViewMapping(0, 0, 160, 120, 320, 240);
      pageToView = Matrix23(0.5f, 0, 0, 0.5f, 0, 0);
    }
    Ptr<StrokeEraser> eraser = c.palm ? rig.palm(pageToView) : rig.eraser(c.width, pageToView);
    const uint32_t t = rig.clock.now();
    // Input is in view pixels. At half scale the move to x 50 is therefore page x 100.
    eraser->down(3, 30, 40, c.size, t);
    eraser->move(3, 50, 44, c.size, t + 8);
    StrokeEraser::IdArrayQuilloraPoint contact{};
    // Read straight after the move with no wait: the cursor is set by the input call itself, while
    // the path needs the worker and is awaited below.
    ASSERT_TRUE(eraser->contactOf(3, contact));
    EXPECT_EQ(contact.cursorVisible, 1);
    EXPECT_FLOAT_EQ(contact.cursorX, 50.0f);
    EXPECT_FLOAT_EQ(contact.cursorY, 44.0f);
    EXPECT_FLOAT_EQ(contact.cursorRadius, c.radius);
    ASSERT_TRUE(rig.awaitPath(*eraser, 3, 2));
    // The path keeps page coordinates and the width the radius stands for.
    const CArray<QuilloraWidthPoint> path = eraser->wholePath();
    const float scale = c.halfView ? 2.0f : 1.0f;
    EXPECT_FLOAT_EQ(path[1].x, 50.0f * scale);
    // Worked back from the radius: for the eraser at half scale 5 * 2 * 2 gives its own width of
    // 20, for the palm 30 * 2 * 2 gives 120 page units.
    EXPECT_FLOAT_EQ(path[1].width, c.radius * 2.0f * scale);
    eraser->up(3, 50, 44, c.size, t + 16);
    // The record outlives the up, but its cursor is hidden at once, again without waiting for the
    // worker.
    ASSERT_TRUE(eraser->contactOf(3, contact));
    EXPECT_EQ(contact.cursorVisible, 0);
  }
}

// Follows one contact from coverage to ink layer, overlay and dirty boxes, then checks what the up
// leaves to redraw.
TEST(StrokeEraserLive, ThePathClearsTheCoverageAndTheBackgroundShowsThroughWithACursor) {
  EraserRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeEraser> eraser = rig.eraser(10);
  const uint32_t t = rig.clock.now();
  // The size of -1 plays no part here: the eraser uses its width of 10, so a radius of 5 around
  // the line y = 60.
  eraser->down(1, 20, 60, -1, t);
  eraser->move(1, 80, 60, -1, t + 10);
  eraser->move(1, 140, 60, -1, t + 20);
  ASSERT_TRUE(rig.awaitPath(*eraser, 1, 3));
  Ptr<wCalcBitmap8> coverage = rig.eraserCoverage();
  ASSERT_TRUE(coverage);
  // In the worker's coverage 255 stands for fully erased and 0 for untouched. Row 70 is 10 pixels
  // from the path, well outside the radius.
  EXPECT_EQ(coverage->row(60)[80], 255);
  EXPECT_EQ(coverage->row(63)[80], 255) << "within the radius of 5";
  EXPECT_EQ(coverage->row(70)[80], 0);

  // Ink all over the target: where the eraser went, the paper shows.
  Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(160, 120, 0xFF203040);
  IRect area(0, 0, 160, 120);
  eraser->draw(target.get(), Stroke::kInkLayer, nullptr, area, 0, 0);
  EXPECT_EQ(target->row(60)[80], kPaper);
  EXPECT_EQ(target->row(70)[80], 0xFF203040u);
  // On the soft rim round the end the two mix.
  ASSERT_GT(coverage->row(63)[145], 0);
  ASSERT_LT(coverage->row(63)[145], 255);
  EXPECT_NE(target->row(63)[145], kPaper);
  EXPECT_NE(target->row(63)[145], 0xFF203040u);

  // The cursor under the contact that is still down, in its colour inside a white rim.
  IRect overlay(0, 0, 160, 120);
  eraser->drawOverlay(target.get(), overlay, 0, 0);
  // The area goes in as the clip and comes back as what was drawn: 140 and 60, plus and minus the
  // radius of 5.
  EXPECT_EQ(overlay, IRect(135, 55, 145, 65));
  EXPECT_EQ(target->row(60)[140], StrokeEraser::kCursorColour);
  EXPECT_EQ(target->row(60)[135], 0xFFFFFFFFu);
  // Moved by (dx, dy), the area comes back in stroke pixels.
  Ptr<bitmap::wBitmap32> shifted = bitmap::testsupport::filledBitmap32(200, 160, 0);
  IRect moved(0, 0, 160, 120);
  eraser->drawOverlay(shifted.get(), moved, 20, 30);
  EXPECT_EQ(moved, IRect(135, 55, 145, 65));
  // The cursor's centre (140, 60) lands at (160, 90) in the target, though the returned area above
  // does not include the shift.
  EXPECT_EQ(shifted->row(90)[160], StrokeEraser::kCursorColour);

  // Each update of the contact also takes the cursor's square, and keeps it for the next.
  EXPECT_EQ(eraser->takeDirtyRect(1), IRect(14, 54, 146, 66));
  // Nothing was added in between, so what remains is the cursor's square put back by the first
  // call. It lets a later redraw wipe the cursor from its old place.
  EXPECT_EQ(eraser->takeDirtyRect(1), IRect(135, 55, 145, 65));
  eraser->up(1, 140, 60, -1, t + 30);
  // Four points: the down, two moves and the up.
  ASSERT_TRUE(rig.awaitPath(*eraser, 1, 4));
  IRect none(0, 0, 160, 120);
  eraser->drawOverlay(target.get(), none, 0, 0);
  EXPECT_TRUE(none.isEmpty()) << "no cursor once the contact is up";
  EXPECT_TRUE(rig.note.pumpUntil([&] {
    for (const std::string& call : rig.view.calls) {
      // rfind with position 0 tests for a prefix, here an update for contact 1; the box is then
      // looked for anywhere in the call's text.
      if (call.rfind("update 1 ", 0) == 0 && call.find("135,55,145,65") != std::string::npos) return true;
    }
    return false;
  })) << "the update after the up redraws where the cursor was";
}

// A stroke's draw on a coverage filled by hand: each case one pixel.
TEST(StrokeEraserDraw, TheBackgroundShowsThroughByThePixelRule) {
  struct Case {
    const char* what;
    uint8_t coverage;
    uint32_t target;
    uint32_t background;  // 1: no background
    uint32_t result;
  };
  // Zero cannot mark a missing background, because a fully transparent one is a case of its own.
  constexpr uint32_t kNone = 1;
  const Case kCases[] = {
      {"no coverage: unchanged", 0, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000},
      {"full coverage: the background", 255, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF},
      {"full coverage, transparent background", 255, 0xFFFF0000, 0x00000000, 0x00000000},
      {"half: mixed by weight", 128, 0xFFFF0000, 0xFF0000FF, 0xFF7F0080},
      {"half over translucent ink", 128, 0x80FF0000, 0xFFFFFFFF, 0xBFFFAAAA},
      {"a transparent target pixel takes the background", 40, 0x00FF0000, 0xFF00FF00, 0xFF00FF00},
      {"a target whose weight rounds to nothing", 200, 0x01FF0000, 0xFF00FF00, 0xFF00FF00},
      {"without a background the ink fades", 128, 0xFFFF0000, kNone, 0x7FFF0000},
      {"without a background full coverage clears", 255, 0xFFFF0000, kNone, 0x00000000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EraserRig rig(20, 22);
    Ptr<ToolInfo> tool = ToolInfo::createEraser(
        c.background == kNone ? nullptr : bitmap::testsupport::filledBitmap32(20, 22, c.background));
    // Same worker and size as the rig's own tool, so both share one cached coverage bitmap while
    // this tool brings the background of the case.
    tool->prepare(rig.eraserWorker.get(), 20, 22);
    Ptr<Stroke> eraser =
        tool->createStroke(rig.eraserWorker.get(), LineInfo::fromBytes(EraserLineInfo::toBytes(4)), Matrix23());
    // Made without the rig's helper, so it is handed over here for the destructor to free.
    rig.erasers.push_back(eraser);
    Ptr<wCalcBitmap8> coverage = rig.eraserCoverage();
    // Covers the two pixels (5, 6) and (6, 6). No input is sent, so the path writes nothing over
    // them, and row 7 shows that the draw stays inside the coverage.
    coverage->FillRect(5, 6, 2, 1, c.coverage);
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(20, 22, c.target);
    IRect area(0, 0, 20, 22);
    eraser->draw(target.get(), Stroke::kBackLayer, nullptr, area, 0, 0);
    EXPECT_EQ(target->row(6)[5], c.result);
    EXPECT_EQ(target->row(6)[6], c.result);
    EXPECT_EQ(target->row(7)[5], c.target);
    // Not a colour layer: nothing drawn.
    Ptr<bitmap::wBitmap8> grey = bitmap::testsupport::filledBitmap8(20, 22, 9);
    IRect again(0, 0, 20, 22);
    // The ink layer is drawn on a 32-bit target in the test above; here it is the 8-bit target
    // that stops it.
    eraser->draw(grey.get(), Stroke::kInkLayer, nullptr, again, 0, 0);
    EXPECT_EQ(grey->row(6)[5], 9);
  }
}

// Two bands of radius 4 cross at (80, 60), so clearing one contact's area must not take the
// other's part of the crossing with it.
TEST(StrokeEraserLive, ACancelClearsItsAreaOnTheNextPassAndPostsLevelZero) {
  EraserRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeEraser> eraser = rig.eraser(8);
  const uint32_t t = rig.clock.now();
  // Contact 1 across, contact 2 down through it.
  eraser->down(1, 20, 60, -1, t);
  eraser->move(1, 140, 60, -1, t + 5);
  eraser->down(2, 80, 20, -1, t + 5);
  eraser->move(2, 80, 100, -1, t + 10);
  ASSERT_TRUE(rig.awaitPath(*eraser, 1, 2));
  ASSERT_TRUE(rig.awaitPath(*eraser, 2, 2));
  Ptr<wCalcBitmap8> coverage = rig.eraserCoverage();
  EXPECT_EQ(coverage->row(30)[80], 255);
  // Lets the updates of the drawing arrive before the list is cleared, so what is found afterwards
  // belongs to the cancel.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.view.calls.size() >= 2; }));
  rig.view.calls.clear();

  eraser->cancel(2, t + 20);
  // The clearing happens on the worker, so the level 0 update is the signal that the coverage can
  // be read.
  const bool updated = rig.note.pumpUntil([&] {
    for (const std::string& call : rig.view.calls) {
      if (call.rfind("update 0 ", 0) == 0) return true;
    }
    return false;
  });
  ASSERT_TRUE(updated);
  EXPECT_EQ(coverage->row(30)[80], 0) << "the cancelled contact's band is cleared";
  EXPECT_EQ(coverage->row(90)[80], 0);
  EXPECT_EQ(coverage->row(60)[80], 255) << "the other contact stays erased where they crossed";
  EXPECT_EQ(coverage->row(60)[40], 255);
  // The last point carries the run's end mark although contact 1 is still down. After the up
  // below, the mark sits on the new last point alone.
  EXPECT_EQ(pathText(eraser->wholePath()), "20,60 w8 140,60 w8|");
  StrokeEraser::IdArrayQuilloraPoint contact{};
  EXPECT_FALSE(eraser->contactOf(2, contact));
  // Later input of the cancelled contact is not taken.
  eraser->move(2, 80, 110, -1, t + 30);
  eraser->up(1, 140, 60, -1, t + 40);
  // The up was sent after the stray move, so waiting for it gives that move its chance to show up
  // in the path.
  ASSERT_TRUE(rig.awaitPath(*eraser, 1, 3));
  EXPECT_EQ(pathText(eraser->wholePath()), "20,60 w8 140,60 w8 140,60 w8|");
}

class StrokeEraserCommit : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an
  // attached archive.
  void SetUp() override { ASSERT_TRUE(rig.note.attach()); }
  // One gesture of the eraser, released and committed.
  void erase(float width, std::initializer_list<std::pair<float, float>> points, int versions) {
    Ptr<StrokeEraser> eraser = rig.eraser(width);
    uint32_t t = rig.clock.now();
    size_t i = 0;
    for (const auto& p : points) {
      if (i == 0) {
        eraser->down(1, p.first, p.second, -1, t);
      } else if (i + 1 == points.size()) {
        eraser->up(1, p.first, p.second, -1, t);
      } else {
        eraser->move(1, p.first, p.second, -1, t);
      }
      ++i;
      t += 4;
    }
    ASSERT_TRUE(rig.release(*eraser, versions));
  }
  // Reads the archive's current page in order. The counted pointers keep the objects alive if the
  // page changes later.
  std::vector<Ptr<QuilloraObject>> shown() {
    std::vector<Ptr<QuilloraObject>> out;
    for (int i = 0; i < rig.note.archive->page()->count(); ++i) out.push_back(rig.note.archive->page()->get(i));
    return out;
  }

  EraserRig rig;
};

TEST_F(StrokeEraserCommit, EachObjectIsLeftCutOrRemovedAndLockedOnesAreSkipped) {
  // The band runs along y = 60 with radius 8, so from y 52 to 68. This line at y = 20 is clear of
  // it, the next lies wholly inside, the third sticks out at both ends.
  Ptr<Object> missed = normalObject({{{10, 20}, {150, 20}}});
  Ptr<Object> covered = normalObject({{{36, 60}, {44, 60}}});
  Ptr<Object> crossed = normalObject({{{100, 30}, {100, 90}}});
  // Lies wholly inside the band, so without its flag it would be removed like the covered one.
  Ptr<Object> locked = normalObject({{{120, 56}, {120, 64}}});
  locked->setFlags(QuilloraObject::kFlagEraserSkips);
  ASSERT_TRUE(rig.place({missed, covered, crossed, locked}));
  // Read after place, since objects get their ids when they are added to the archive.
  const int64_t missedId = missed->id(), crossedId = crossed->id(), lockedId = locked->id();
  const size_t before = rig.note.store->received().size();
  // Started after place, so the count of removals below belongs to the eraser's commit.
  TraceLog trace;

  erase(16, {{10, 60}, {80, 60}, {150, 60}}, 3);
  EXPECT_EQ(trace.count("I QX: removed a object"), 1);
  const std::vector<Ptr<QuilloraObject>> page = shown();
  // Four objects became three: the covered one is gone and the cut one took the crossed one's
  // index.
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0]->id(), missedId) << "the path missed it: the very same object";
  EXPECT_EQ(page[2]->id(), lockedId) << "locked against erasing";
  EXPECT_EQ(page[2].get(), locked.get());
  EXPECT_TRUE(locked->erasePath().IsEmpty());
  auto* cut = dynamic_cast<Object*>(page[1].get());
  ASSERT_TRUE(cut);
  EXPECT_GT(cut->id(), lockedId) << "a new object in the crossed one's place";
  EXPECT_NE(cut->id(), crossedId);
  // Cutting does not split the points; the new object keeps them and carries the erase path beside
  // them.
  EXPECT_EQ(pointsText(cut->points()), "100,30 100,90|") << "the band leaves both ends";
  // Just the segment that reaches the line at x = 100 is stored. The one from 10 to 80 ends at 88
  // with its radius, so its first point is left out.
  EXPECT_EQ(pathText(cut->erasePath()), "80,60 w16 150,60 w16|");
  EXPECT_EQ(pointsText(crossed->points()), "100,30 100,90|") << "the stored object itself never changes";
  EXPECT_TRUE(crossed->erasePath().IsEmpty());
  // The cut object went to the store before the page that names it, then the version.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.store->received().size() >= before + 3; }));
  std::vector<std::string> kinds = rig.receivedKinds(before);
  // Other records may arrive in between; dropping them leaves the order of these three kinds to
  // compare.
  kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                             [](const std::string& k) { return k != "201" && k != "00C" && k != "00B"; }),
              kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"201", "00C", "00B"}));
}

TEST_F(StrokeEraserCommit, AFastSwipeErasesAtCommitWhatItErasedOnScreen) {
  // A vertical line; the eraser's two samples lie far to its left and right.
  Ptr<Object> line = normalObject({{{80, 40}, {80, 80}}});
  ASSERT_TRUE(rig.place({line}));
  // Driven by hand instead of through erase(), because the coverage has to be read before the
  // release.
  Ptr<StrokeEraser> eraser = rig.eraser(12);
  const uint32_t t = rig.clock.now();
  eraser->down(1, 10, 60, -1, t);
  eraser->up(1, 150, 60, -1, t + 4);
  ASSERT_TRUE(rig.awaitPath(*eraser, 1, 2));
  EXPECT_EQ(rig.eraserCoverage()->row(60)[80], 255) << "erased on screen";
  ASSERT_TRUE(rig.release(*eraser, 3));
  auto* cut = dynamic_cast<Object*>(rig.note.archive->page()->get(0).get());
  ASSERT_TRUE(cut);
  EXPECT_NE(cut->id(), line->id());
  EXPECT_EQ(pathText(cut->erasePath()), "10,60 w12 150,60 w12|") << "the band, from both its ends";
  Ptr<bitmap::wBitmap32> page = bitmap::testsupport::filledBitmap32(160, 120, 0);
  IRect area(0, 0, 160, 120);
  // Drawn with the identity matrix onto an empty bitmap, so a pixel of 0 means no ink there. Row
  // 45 is 15 units from the path and keeps its ink.
  rig.note.archive->drawPage(area, page.get(), Matrix23(), document::QuilloraPage::kDrawAll);
  EXPECT_EQ(page->row(60)[80], 0u) << "and the line does not come back";
  EXPECT_NE(page->row(45)[80], 0u);
}

TEST_F(StrokeEraserCommit, APathThatChangesNothingMakesNoVersionAndPlaceholdersStay) {
  Ptr<Object> line = normalObject({{{10, 20}, {150, 20}}});
  Ptr<Object> other = normalObject({{{60, 40}, {100, 40}}});
  ASSERT_TRUE(rig.place({line, other}));
  // The other object has not arrived yet: its placeholder stands where the eraser passes.
  Ptr<document::NullObject> waiting = new document::NullObject(other->id());
  rig.note.archive->getEditPage(false)->setObject(1, waiting);
  // Taken after place, so the counts below measure the eraser alone.
  const int versions = rig.note.archive->historyIds().GetSize();
  const size_t records = rig.note.store->received().size();
  // The path's turn at (80, 20) lies on the line. Its two legs pass through (60, 40) and (100,
  // 40), the ends of the other object, so the placeholder is truly in the way.
  erase(30, {{10, 90}, {80, 20}, {150, 90}}, 0);
  // The line is cut and the placeholder is kept in its place.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.archive->historyIds().GetSize() == versions + 1 && rig.note.archive->historyConfirmed(); }));
  const std::vector<Ptr<QuilloraObject>> page = shown();
  ASSERT_EQ(page.size(), 2u);
  EXPECT_NE(page[0]->id(), line->id());
  EXPECT_EQ(page[1].get(), waiting.get());

  // Over empty paper: no object changes, so no version and no record.
  const size_t before = rig.note.store->received().size();
  // Shows that a commit with a change does add records, which gives the equality at the end its
  // meaning.
  EXPECT_GT(before, records);
  // Covers y from 95 to 105, far from the ink at y = 20 and y = 40.
  erase(10, {{20, 100}, {140, 100}}, 0);
  EXPECT_EQ(rig.note.archive->historyIds().GetSize(), versions + 1);
  EXPECT_EQ(rig.note.store->received().size(), before);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
