// The normal pen's live stroke on its real parts: a worker thread renders it, a view on
// the test's thread takes its updates, and released strokes are committed into a real
// archive of a memory store. Smoothing, taps, two contacts, cancel and its redraw, the
// eraser hand-over, the tool check, the commit sequence and what it refuses, and a stroke
// read back byte for byte through a second archive with undo and redo.
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/NullObject.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraArchive;
using document::QuilloraObject;
using document::QuilloraPoint;
using document::QuilloraWidthPoint;
using Object = StrokeDrawNormal::MyObject;
using testsupport::bytesOf;
using testsupport::ByteVector;
using testsupport::PenRig;

const Bytes kBlack = SolidLineInfo::toBytes(6.0f, 0xFF000000);

// Turns points into one string, so a whole stroke can be compared in a single check. Points are
// separated by spaces, and a point with a non-zero flag, the last of its run, gets a bar: a tap at
// (50, 40) reads "50,40 50,40|". %g drops trailing zeros and keeps six significant digits, enough
// for the halved values here, such as 56.875.
std::string pointsText(const CArray<QuilloraPoint>& points) {
  std::string out;
  for (const QuilloraPoint& p : points) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%g,%g%s", out.empty() ? "" : " ", p.x, p.y, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

// The objects of the page the archive shows.
std::vector<Ptr<Object>> objectsShown(QuilloraArchive& archive) {
  // Stays empty while the archive has no page, because the loop asks for the page on each turn.
  // The index in the result is the index on the page, so the last element is the topmost object.
  std::vector<Ptr<Object>> out;
  for (int i = 0; archive.page() && i < archive.page()->count(); ++i) {
    // An object of another type becomes a null entry and still counts in the size, so a test that
    // dereferences an entry also relies on its being a normal pen's object.
    out.push_back(dynamic_cast<Object*>(archive.page()->get(i).get()));
  }
  return out;
}

// A tool id is a kind byte followed by the release delay, high byte first: 500 is 0x01F4, hence
// {9, 0x01, 0xF4}.
TEST(StrokeDrawNormalTool, ToolIdsAndTheHighlighter) {
  installPens();
  const ByteVector id = bytesOf(StrokeDrawNormal::toolBytes(500));
  EXPECT_EQ(id, (ByteVector{9, 0x01, 0xF4}));
  struct Case {
    ByteVector toolId;
    int16_t delay;
  };
  // The delay is read as a signed 16-bit number and held at zero or above: 0xFFFF is -1 and gives
  // 0, while 0x02BC gives 700 and 0x0064 gives 100. Kind bytes 12 and 15 must yield the same tool
  // class and family as 9.
  const Case kCases[] = {{{9, 0x01, 0xF4}, 500}, {{9, 0xFF, 0xFF}, 0}, {{12, 0x02, 0xBC}, 700}, {{15, 0x00, 0x64}, 100}};
  for (const Case& c : kCases) {
    Ptr<ToolInfo> tool = ToolInfo::create(testsupport::toBytes(c.toolId));
    ASSERT_TRUE(dynamic_cast<StrokeDrawNormal::StrokeDrawNormalToolInfo*>(tool.get())) << int(c.toolId[0]);
    EXPECT_EQ(tool->releaseDelay(), c.delay);
    EXPECT_EQ(tool->family(), ToolInfo::kNormal);
  }
  // The same lower bound holds when the tool is made from a number and not from bytes.
  EXPECT_EQ(StrokeDrawNormal::createToolInfo(-5)->releaseDelay(), 0);
}

TEST(StrokeDrawNormalTool, ANullOrColourlessLineStyleMakesNoStroke) {
  PenRig rig;
  Ptr<ToolInfo> tool = StrokeDrawNormal::createToolInfo(500);
  // The log has to exist before prepare runs, since the line counted below is written during that
  // call.
  testsupport::TraceLog trace;
  tool->prepare(rig.worker.get(), 160, 120);
  EXPECT_EQ(trace.count("I Normal: create calcBitmap"), 1) << "the coverage is ready before the first stroke";
  EXPECT_EQ(tool->createStroke(rig.worker.get(), nullptr, Matrix23()), nullptr);
  // An eraser's line style parses into a LineInfo but carries no colour, so this case reaches a
  // different refusal from the null one above. The valid style at the end shows that the same rig
  // can make a stroke.
  EXPECT_EQ(tool->createStroke(rig.worker.get(), LineInfo::fromBytes(EraserLineInfo::toBytes(4)), Matrix23()), nullptr);
  EXPECT_TRUE(rig.normalStroke(kBlack));
}

// Another pen's tool, for the tool check.
class OtherPenInfo : public PenToolInfo {
 public:
  // Has the same 500 ms delay as the stroke under test, so a refusal can only come from the kind
  // of pen. It is only ever compared and never draws, which is why createStroke may return null.
  OtherPenInfo() : PenToolInfo(kChalk, 500, "Chalk") {}
  Ptr<Stroke> createStroke(StrokeWorker*, Ptr<LineInfo>, const Matrix23&) override { return nullptr; }
};

TEST(StrokeDrawNormalTool, AStrokeBelongsToANormalPenToolOfItsDelay) {
  PenRig rig;
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack, 500);
  ASSERT_TRUE(stroke);
  // These pointers own the tools for the whole test. The table below holds plain pointers, so a
  // tool created inside it would have no owner.
  Ptr<ToolInfo> same = StrokeDrawNormal::createToolInfo(500);
  Ptr<ToolInfo> slower = StrokeDrawNormal::createToolInfo(700);
  Ptr<ToolInfo> other = new OtherPenInfo;
  struct Case {
    int code;
    JObject* arg;
    int result;
  };
  // Only code -1 asks the question, and the answer is 1 only when both the pen and the delay
  // match. The rows change one thing at a time: the delay, the pen, the code and finally a null
  // tool.
  const Case kCases[] = {{-1, same.get(), 1}, {-1, slower.get(), 0}, {-1, other.get(), 0},
                         {0, same.get(), 0},  {1, same.get(), 0},    {-1, nullptr, 0}};
  for (const Case& c : kCases) EXPECT_EQ(stroke->control(c.code, c.arg), c.result);
}

TEST(StrokeDrawNormalLive, TheFirstPointIsStoredAsGivenAndEachNextOneHalfwayToItsInput) {
  PenRig rig;
  rig.worker->setViewMapping(0, 0, 160, 120, 320, 240);  // a page of twice the view's size
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack, 500, Matrix23(0.5f, 0, 0, 0.5f, 0, 0));
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 10, -1, t);
  stroke->move(1, 20, 30, -1, t);
  stroke->move(1, 40, 30, -1, t);
  stroke->up(1, 40, 30, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 4));
  // Input is first mapped from view to page, which doubles it here, and then averaged with the
  // previously stored point, not the previous input. (10,10) is stored as (20,20); (20,30) becomes
  // (40,60), halfway is (30,40); (40,30) becomes (80,60), halfway is (55,50). The release repeats
  // that input and gives (67.5,55), so a stroke ends short of the release point.
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "20,20 30,40 55,50 67.5,55|");
}

// The tail a view may draw ahead of the ink starts where the worker last inked (after the
// smoothing), with the line's radius in view pixels and the pen's colour, and only while
// the contact is down: not before its first point is inked, after its last, or once it
// was cancelled.
TEST(StrokeDrawNormalLive, TheInkTailStartsAtTheLastInkedPointWhileTheContactIsDown) {
  PenRig rig;
  rig.worker->setViewMapping(0, 0, 160, 120, 320, 240);  // a page of twice the view's size
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack, 500, Matrix23(0.5f, 0, 0, 0.5f, 0, 0));
  const uint32_t t = rig.clock.now();
  Stroke::InkTail tail{};
  EXPECT_FALSE(stroke->inkTail(1, &tail)) << "no contact yet";
  stroke->down(1, 10, 20, -1, t);
  stroke->move(1, 50, 20, -1, t);
  // The tail follows what the worker has rendered, not what was queued, so the test must wait for
  // the second point before it reads the tail.
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 2));
  ASSERT_TRUE(stroke->inkTail(1, &tail));
  // The input x of 50 is 100 on the page; halfway from the stored 20 is 60, which is 30 back in
  // the view. The tail is therefore at the smoothed point and not under the pen.
  EXPECT_FLOAT_EQ(tail.x, 30.0f);
  EXPECT_FLOAT_EQ(tail.y, 20.0f);
  EXPECT_FLOAT_EQ(tail.radius, 1.5f) << "width 6 at half scale";
  EXPECT_EQ(tail.colour, 0xFF000000u);
  EXPECT_FALSE(stroke->inkTail(2, &tail)) << "another contact";

  stroke->down(2, 10, 60, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 2, 1));
  EXPECT_TRUE(stroke->inkTail(2, &tail));
  stroke->cancel(2, t);
  // Checked with no wait in between: the tail must be gone as soon as cancel returns, or a view
  // could go on drawing ahead of ink that no longer exists.
  EXPECT_FALSE(stroke->inkTail(2, &tail)) << "cancelled";

  stroke->up(1, 90, 20, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 3));
  EXPECT_FALSE(stroke->inkTail(1, &tail)) << "lifted";
  // The tail asks for nothing the stroke keeps: its points are the pen's own.
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "20,40 60,40 120,40|");
}

TEST(StrokeDrawNormalLive, ATapDrawsOneDiscAndStoresARunOfTwoEqualPoints) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 50, 40, -1, t);
  stroke->up(1, 50, 40, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 2));
  // The release is smoothed like any other point, and halfway between two equal points is the same
  // point. The run still has a start and an end, so a tap needs no special form in the record.
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "50,40 50,40|");
  Ptr<wCalcBitmap8> disc = wCalcBitmap8::create(160, 120);
  disc->Clear();
  IRect unused;
  disc->DrawCircle1(unused, 50, 40, 3.0f, 1.0f, nullptr);
  // The reference is a single disc of radius 3 with a rim of 1. Equal checksums over the whole
  // coverage show that the second, equal point neither darkened the rim nor widened the dot.
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*disc));

  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(pointsText(shown[0]->points()), "50,40 50,40|");
  EXPECT_EQ(shown[0]->regions().GetSize(), 1);
  EXPECT_EQ(shown[0]->width(), 6.0f);
  EXPECT_EQ(rig.view.ink()->row(40)[50], 0xFF000000u) << "drawn into the view's layer at the release";
}

TEST(StrokeDrawNormalLive, TwoContactsMakeOneObjectOfTwoRuns) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 20, -1, t);
  stroke->down(2, 10, 80, -1, t);
  for (int x = 20; x <= 60; x += 20) {
    // The input of the two contacts is interleaved on purpose. Each contact has to be smoothed
    // against its own last point; mixing them would pull both lines towards the middle.
    stroke->move(1, static_cast<float>(x), 20, -1, t);
    stroke->move(2, static_cast<float>(x), 80, -1, t);
  }
  stroke->up(1, 70, 20, -1, t);
  stroke->up(2, 70, 80, -1, t);
  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0]->regions().GetSize(), 2);
  // The runs are stored one contact after the other, not in order of arrival. For both, x goes
  // from 10 by halves: input 20 gives 15, 40 gives 27.5, 60 gives 43.75 and the release at 70
  // gives 56.875.
  EXPECT_EQ(pointsText(shown[0]->points()), "10,20 15,20 27.5,20 43.75,20 56.875,20| 10,80 15,80 27.5,80 43.75,80 56.875,80|");
}

// Points queued faster than the worker takes them, then the release at once: every one
// reaches the stored object, and its last point lies within a step of the release point.
TEST(StrokeDrawNormalLive, AFastStrokeReleasedAtOnceKeepsItsTail) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 60, -1, t);
  for (int x = 11; x <= 150; ++x) stroke->move(1, static_cast<float>(x), 60, -1, t);
  stroke->up(1, 150, 60, -1, t);
  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  const CArray<QuilloraPoint> points = shown[0]->points();
  // One down, 140 moves (11 to 150) and one up. Any point dropped or merged on the way to the
  // worker would lower this count.
  ASSERT_EQ(points.GetSize(), 142);
  const QuilloraPoint& last = points[points.GetUpperBound()];
  EXPECT_EQ(last.flag, 1);
  // With steps of 1 the smoothed point settles about 1 behind the input. The release repeats 150
  // and halves that gap, so the last x is about 149.5.
  EXPECT_GE(last.x, 149.0f) << "the release point is 150";
  EXPECT_LE(last.x, 150.0f);
  EXPECT_EQ(last.y, 60.0f);
}

TEST(StrokeDrawNormalLive, CancelOfOneOfTwoContactsClearsItsAreaAndRedrawsTheOther) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  // Contact 1 across, contact 2 down through it.
  stroke->down(1, 10, 40, -1, t);
  stroke->down(2, 60, 10, -1, t);
  for (int i = 1; i <= 8; ++i) {
    stroke->move(1, 10.0f + 15.0f * i, 40, -1, t);
    stroke->move(2, 60, 10.0f + 12.0f * i, -1, t);
  }
  // Nine points are the down and eight moves. Both contacts must be fully rendered first, or the
  // box and the coverage compared below would depend on the worker's timing.
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 9));
  ASSERT_TRUE(rig.awaitPoints(*stroke, 2, 9));
  // Copies taken before the cancel, which empties contact 2. They later supply the expected box
  // and the ink contact 1 should be left with.
  const CArray<QuilloraPoint> one = stroke->pointsOf(1);
  const CArray<QuilloraPoint> two = stroke->pointsOf(2);
  // Updates still pending from the drawing are delivered first and then forgotten, so the first
  // call recorded afterwards is the one caused by the cancel.
  rig.note.dispatcher.runWakes();
  rig.view.calls.clear();

  stroke->cancel(2, t);
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    // rfind with position 0 matches only at the start of the string, so this waits for an update
    // of level 0 whatever its box.
    return std::any_of(rig.view.calls.begin(), rig.view.calls.end(),
                       [](const std::string& c) { return c.rfind("update 0 ", 0) == 0; });
  }));
  EXPECT_EQ(stroke->pointsOf(2).GetSize(), 0);
  // The cancelled points' box grown by radius 3 and rim 1.
  float minY = two[0].y, maxY = two[0].y;
  for (const QuilloraPoint& p : two) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // The right and bottom edges are exclusive, hence the extra 1. Contact 2 stays at x 60, giving
  // 56 to 65. Its y starts at 10 and its last smoothed value is about 94.05, giving 6 to 99.
  const IRect expected(60 - 4, static_cast<int>(minY - 4), 60 + 4 + 1, static_cast<int>(maxY + 4) + 1);
  EXPECT_EQ(rig.view.calls.front(), "update 0 " + testsupport::boxText(expected));
  // What is left is contact 1 as if drawn alone.
  Ptr<wCalcBitmap8> alone = wCalcBitmap8::create(160, 120);
  Ptr<StrokeDrawNormal::Drawable> drawable =
      new StrokeDrawNormal::Drawable(0xFF000000, 6.0f, PenDrawable::kColourEdge, alone, Matrix23());
  IRect box = IRect::unbounded();
  // Draws the saved points of contact 1 into an empty coverage. The two lines cross near (60, 40),
  // so clearing contact 2's box also removes ink of contact 1; the checksums agree only if that
  // piece was drawn again.
  StrokeDrawNormal::renderPoints(0, -1, drawable.get(), one, box);
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*alone));

  stroke->up(1, 140, 40, -1, t);
  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->regions().GetSize(), 1) << "the cancelled contact left nothing";
}

// A contact id used again continues its array; cancelling the new touch keeps the
// earlier one, whose ink the user saw.
TEST(StrokeDrawNormalLive, CancelTakesOnlyTheTouchUnderWay) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 20, -1, t);
  stroke->move(1, 50, 20, -1, t);
  stroke->up(1, 90, 20, -1, t);
  stroke->down(1, 10, 60, -1, t);
  stroke->move(1, 50, 60, -1, t);
  // Three points of the finished touch and two of the new one, all in the array of contact 1.
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 5));
  stroke->cancel(1, t);
  // The cancel cuts the array back to just after the last point that ended a run. The first touch
  // is 10, then 30 (halfway to 50), then 60 (halfway to 90).
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "10,20 30,20 60,20|");
  ASSERT_TRUE(rig.release(*stroke, 2));
  ASSERT_EQ(objectsShown(*rig.note.archive).size(), 1u);
  EXPECT_EQ(pointsText(objectsShown(*rig.note.archive)[0]->points()), "10,20 30,20 60,20|");
  EXPECT_EQ(rig.view.ink()->row(20)[40], 0xFF000000u);
  // The cancelled touch had inked (30, 60), so this pixel shows that its ink is gone from the
  // picture as well as from the points.
  EXPECT_EQ(rig.view.ink()->row(60)[30], 0u);
}

TEST(StrokeDrawNormalLive, AStrokeCancelledAwayStoresNothing) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(3, 10, 20, -1, t);
  stroke->move(3, 50, 20, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 3, 2));
  stroke->cancel(3, t);
  // Counted after the cancel and before the release, so anything the release sends would show up
  // as a difference.
  const size_t before = rig.note.store->received().size();
  ASSERT_TRUE(rig.release(*stroke, 1));
  EXPECT_EQ(rig.note.archive->historyIds().GetSize(), 1);
  EXPECT_EQ(rig.note.store->received().size(), before) << "no empty object, no empty version";
}

TEST(StrokeDrawNormalLive, EraserPathsHandedOverStayErasedAndApart) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 10, 60, -1, t);
  for (int x = 20; x <= 150; x += 10) stroke->move(1, static_cast<float>(x), 60, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 15));
  // Neither path marks its last point as an end. If they were simply appended, the eraser would
  // run on from x 45 to x 100 and wipe out the line between them.
  CArray<QuilloraWidthPoint> first, second;
  first.Add(QuilloraWidthPoint{0, 40, 60, 8});
  first.Add(QuilloraWidthPoint{0, 45, 60, 8});
  second.Add(QuilloraWidthPoint{0, 100, 60, 8});
  second.Add(QuilloraWidthPoint{0, 105, 60, 8});
  stroke->applyEraserPath(first);
  // Read straight after the call without waiting for the worker: the path must already be applied
  // to the coverage when applyEraserPath returns.
  EXPECT_EQ(rig.coverage()->row(60)[42], 0) << "erased at once";
  // New ink over the erased spot stays erased.
  stroke->down(2, 42, 30, -1, t);
  stroke->move(2, 42, 90, -1, t);
  stroke->up(2, 42, 90, -1, t);
  // Contact 2 is stored at y 30, 60 and 75, so its line passes right over the erased spot. The
  // check at row 40 shows that its ink was drawn, and the one at row 60 that the path was applied
  // again afterwards.
  ASSERT_TRUE(rig.awaitPoints(*stroke, 2, 3));
  EXPECT_EQ(rig.coverage()->row(60)[42], 0);
  EXPECT_NE(rig.coverage()->row(40)[42], 0);
  stroke->applyEraserPath(second);
  stroke->up(1, 150, 60, -1, t);
  ASSERT_TRUE(rig.release(*stroke, 2));

  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  const CArray<QuilloraWidthPoint>& path = shown[0]->erasePath();
  ASSERT_EQ(path.GetSize(), 4);
  EXPECT_EQ(path[1].flag, 1) << "the first path ended before the second";
  EXPECT_EQ(path[2].x, 100.0f);
  // x 70 lies between the paths, which end at 45 and start at 100, each 8 wide. It stays black
  // only because the stored object keeps them apart.
  EXPECT_EQ(rig.view.ink()->row(60)[70], 0xFF000000u) << "between the two paths";
  EXPECT_EQ(rig.view.ink()->row(60)[42], 0u);
  EXPECT_EQ(rig.view.ink()->row(60)[102], 0u);
}

TEST(StrokeDrawNormalLive, AnEraserPathOverTheWholeStrokeStoresNothing) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 30, 30, -1, t);
  stroke->move(1, 50, 40, -1, t);
  stroke->up(1, 60, 40, -1, t);
  ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 3));
  CArray<QuilloraWidthPoint> path;
  // One point 80 wide reaches 40 from (45, 35). The farthest stored point, (30, 30), is about 16
  // away, and with the line's radius of 3 all the ink lies inside.
  path.Add(QuilloraWidthPoint{1, 45, 35, 80});
  stroke->applyEraserPath(path);
  const size_t before = rig.note.store->received().size();
  testsupport::TraceLog trace;
  ASSERT_TRUE(rig.release(*stroke, 1));
  // The object is built at the release and dropped once the eraser has left nothing of it, which
  // is what the trace line records. Nothing reaches the store and the page stays empty.
  EXPECT_EQ(trace.count("I Normal: removed a my object"), 1);
  EXPECT_EQ(rig.note.store->received().size(), before);
  EXPECT_EQ(rig.note.archive->page()->count(), 0);
}

TEST(StrokeDrawNormalCommit, TheArchivesOperationsInOrderWithTheObjectOnTop) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  const size_t before = rig.note.store->received().size();
  for (int n = 1; n <= 2; ++n) {
    Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
    const uint32_t t = rig.clock.now();
    stroke->down(1, 20, 20.0f * n, -1, t);
    stroke->up(1, 80, 20.0f * n, -1, t);
    ASSERT_TRUE(rig.release(*stroke, n + 1));
  }
  // Three records for each of two strokes. They may reach the store after release has returned, so
  // the test pumps until at least six have come.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.store->received().size() >= before + 6; }));
  std::vector<std::string> kinds = rig.receivedKinds(before);
  // Records of other kinds may lie between these, so only the three kinds of a commit are kept and
  // their relative order is compared.
  kinds.erase(std::remove_if(kinds.begin(), kinds.end(),
                             [](const std::string& k) { return k != "201" && k != "00C" && k != "00B"; }),
              kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"201", "00C", "00B", "201", "00C", "00B"}));
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]->points()[0].y, 20.0f);
  EXPECT_EQ(shown[1]->points()[0].y, 40.0f) << "the newer stroke on top";
  // Ids rise in the order of the commits, as do the positions on the page.
  EXPECT_LT(shown[0]->id(), shown[1]->id());
  const std::vector<dataspace::testsupport::ByteVector> objects = rig.note.store->receivedOf(0x201);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[1], bytesOf(shown[1]->toBin()));
  EXPECT_EQ(rig.note.archive->document()->pageId(0), rig.note.archive->page()->id());
}

TEST(StrokeDrawNormalCommit, APagePositionOf2Point7OnTwoPagesReplacesPage1) {
  // The record is sent before the archive attaches, so the archive opens on version 4 and not on
  // the version the rig began with.
  PenRig rig(160, 120, 2);
  // Version 4 of the store's two pages (2 and 3), at position 2.7.
  dataspace::testsupport::sendRecord(*rig.note.store, dataspace::testsupport::documentRecord(4, {2, 3}, 2.7f, 160));
  ASSERT_TRUE(rig.note.attach());
  ASSERT_EQ(rig.note.archive->document()->id(), 4);
  // Position 2.7 lies beyond the last page index, which is 1, so the page shown is the one at
  // index 1, with id 3. The commit must choose the same index, or it would replace a page the user
  // is not looking at.
  ASSERT_EQ(rig.note.archive->page()->id(), 3);
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 20, 20, -1, t);
  stroke->up(1, 80, 20, -1, t);
  ASSERT_TRUE(rig.release(*stroke, 3));
  const Ptr<document::QuilloraDocument>& doc = rig.note.archive->document();
  ASSERT_EQ(doc->pageCount(), 2);
  EXPECT_EQ(doc->pageId(0), 2);
  // Only the entry at index 1 changes, to the id of the new page. The page count and the entry for
  // page 2 stay as they were.
  EXPECT_EQ(doc->pageId(1), rig.note.archive->page()->id());
  EXPECT_EQ(rig.note.archive->page()->count(), 1);
}

TEST(StrokeDrawNormalCommit, NothingIsStoredWithoutArchivePageOrDocumentOrAfterFree) {
  struct Case {
    const char* what;
    // Prepares one refusal and returns the archive to commit into. The result is a plain pointer,
    // so something else must own it: the rig's note, or bare, which is declared outside the table
    // so that the archive lives until the commit is over.
    std::function<QuilloraArchive*(PenRig&, StrokeDrawNormal&)> archive;
  };
  Ptr<QuilloraArchive> bare;
  const Case kCases[] = {
      {"without an archive", [](PenRig&, StrokeDrawNormal&) { return nullptr; }},
      {"after free",
       [](PenRig& rig, StrokeDrawNormal& stroke) {
         rig.view.archive = nullptr;  // the view's own commit at the release stores nothing
         stroke.free();
         return rig.note.archive.get();
       }},
      {"without an edit page",
       [&](PenRig&, StrokeDrawNormal&) {
         bare = new QuilloraArchive(nullptr);
         return bare.get();
       }},
      {"without a document",
       [&](PenRig&, StrokeDrawNormal&) {
         bare = new QuilloraArchive(nullptr);
         bare->loadPageBin(testsupport::toBytes(dataspace::testsupport::pageRecord(9, {}, 160, 120)));
         EXPECT_TRUE(bare->page() && !bare->document());
         return bare.get();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PenRig rig;
    ASSERT_TRUE(rig.note.attach());
    Ptr<StrokeDrawNormal> stroke = rig.normalStroke(kBlack);
    const uint32_t t = rig.clock.now();
    stroke->down(1, 20, 20, -1, t);
    stroke->up(1, 80, 20, -1, t);
    ASSERT_TRUE(rig.awaitPoints(*stroke, 1, 2));
    const size_t before = rig.note.store->received().size();
    QuilloraArchive* archive = c.archive(rig, *stroke);
    // Read just before the commit. A refused commit must not use up an id, so the refusal has to
    // come before the archive is asked for one.
    const int64_t lastId = archive ? archive->lastId() : 0;
    stroke->commit(archive);
    if (archive) EXPECT_EQ(archive->lastId(), lastId) << "no id handed out";
    rig.note.dispatcher.runWakes();
    EXPECT_EQ(rig.note.store->received().size(), before);
    EXPECT_EQ(rig.note.archive->historyIds().GetSize(), 1);
    // A commit that stores nothing must not clear the stroke either; both points are still there.
    EXPECT_EQ(stroke->pointsOf(1).GetSize(), 2) << "the contacts are kept";
    bare = nullptr;
  }
}

// A stroke drawn on the real worker, committed through the archive and the channel's
// threads into the memory store, reads back byte for byte through a second archive on
// the same store; undo takes it away and redo brings it back.
TEST(StrokeDrawNormalEndToEnd, AStrokeReadsBackByteForByteThroughASecondArchiveWithUndoAndRedo) {
  PenRig rig(200, 150);
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawNormal> stroke = rig.normalStroke(SolidLineInfo::toBytes(5.0f, 0xFF2050C0));
  const uint32_t t = rig.clock.now();
  stroke->down(1, 20, 100, -1, t);
  for (int i = 1; i <= 30; ++i) {
    // y is a sawtooth: it climbs from 100 to 46 over nine steps and jumps back at every tenth,
    // giving the record coordinates that are not round after smoothing.
    stroke->move(1, 20.0f + 5.0f * i, 100.0f - 60.0f * static_cast<float>(i % 10) / 10.0f, 0.3f, t + i * 4);
  }
  stroke->up(1, 180, 40, -1, t + 130);
  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> committed = objectsShown(*rig.note.archive);
  ASSERT_EQ(committed.size(), 1u);
  const ByteVector record = bytesOf(committed[0]->toBin());
  ASSERT_EQ(rig.note.store->receivedOf(0x201).size(), 1u);
  EXPECT_EQ(rig.note.store->receivedOf(0x201)[0], record) << "what the store got";
  // Draws the whole page onto white and returns a checksum, so the pages of two archives can be
  // compared pixel by pixel through one number.
  const auto pageDrawn = [](QuilloraArchive& archive) {
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(200, 150, 0xFFFFFFFF);
    IRect area(0, 0, 200, 150);
    archive.drawPage(area, target.get(), Matrix23(), document::QuilloraPage::kDrawAll);
    return bitmap::testsupport::checksum(*target);
  };
  const uint32_t pixels = pageDrawn(*rig.note.archive);
  rig.note.archive->setNotify(nullptr);

  // The second archive shares only the store with the first, so whatever it shows was read from
  // stored records and not from objects in memory.
  Ptr<QuilloraArchive> reader = new QuilloraArchive(new dataspace::DirectBinaryIO(rig.note.store));
  document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  const auto readsBack = [&] {
    // A page can be there before its objects are, with a null object in the place of one. The last
    // condition therefore matters: without it the bytes could be compared too early.
    return reader->page() && reader->isPageComplete() && reader->page()->count() == 1 &&
           !document::NullObject::is(reader->page()->objectAt(0));
  };
  ASSERT_TRUE(rig.note.pumpUntil(readsBack));
  EXPECT_EQ(bytesOf(reader->page()->get(0)->toBin()), record);
  EXPECT_EQ(pageDrawn(*reader), pixels);

  reader->moveInHistory(-1);
  // One step back is the version before the stroke, whose page is empty. The move needs pumping
  // before it shows, as does the redo below.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return reader->page() && reader->page()->count() == 0; }));
  EXPECT_TRUE(reader->canRedo());
  reader->moveInHistory(+1);
  ASSERT_TRUE(rig.note.pumpUntil(readsBack));
  EXPECT_EQ(bytesOf(reader->page()->get(0)->toBin()), record);
  EXPECT_EQ(pageDrawn(*reader), pixels);
  // The listener is declared after the reader and so is destroyed before it. Detaching it here
  // keeps the reader from holding a pointer to a dead object.
  reader->setNotify(nullptr);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
