// The input router end to end in a view built as the board views are: real workers and
// tools for the pen, the eraser and the select tool, and a real archive of a memory store.
// Two strokes are drawn and one is erased across, by a palm in mode 0x12 and by a finger
// in mode 0x20; a palm erases across a stroke still being drawn, which is then stored
// with the cut; in mode 0x32 a tap selects and a palm still erases.
#include "platform/stroke/routing/InputDisposer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/stroke/routing/BoardViewTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/tools/select/SelectTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;
using Object = StrokeDrawNormal::MyObject;
using testsupport::BoardRig;

constexpr uint32_t kPaper = 0xFFFFFFFF;

// A finger stroke along y from x0 to x1 in steps of 20.
void line(BoardRig& rig, uint32_t id, float x0, float x1, float y, uint32_t& t) {
  rig.view.touchDown(id, x0, y, 4, t);
  for (float x = x0 + 20; x < x1; x += 20) rig.view.touchMove(id, x, y, 4, t += 8);
  rig.view.touchUp(id, x1, y, 4, t += 8);
}

// What the page shows at (x, y).
uint32_t shownAt(BoardRig& rig, int x, int y) {
  Ptr<bitmap::wBitmap32> page = bitmap::testsupport::filledBitmap32(240, 160, kPaper);
  IRect area(0, 0, 240, 160);
  rig.note.archive->drawPage(area, page.get(), Matrix23(), document::QuilloraPage::kDrawAll);
  return page->row(y)[x];
}

// The runs of a pen object as "x0..x1" of their first and last points.
std::string runsOf(const Object& object) {
  std::string out;
  for (const auto& g : object.regions()) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%g..%g", out.empty() ? "" : " ", object.points()[g.first].x,
                  object.points()[g.first + g.count - 1].x);
    out += text;
  }
  return out;
}

TEST(InputDisposerBoard, TwoStrokesAndAnErasingAcrossOneAreStoredAsTheUserSawThem) {
  struct Case {
    const char* what;
    uint8_t mode;
    float palmSize;
  };
  // The erasing contact lands with size 10 and grows to 40: a palm above 30, a finger
  // below 50 (in mode 0x20 a palm would be dropped).
  const Case kCases[] = {{"a palm while the fingers write", 0x12, 30}, {"a finger in eraser mode", 0x20, 50}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    BoardRig rig;
    ASSERT_TRUE(rig.note.attach());
    rig.view.redrawLayers();
    rig.view.disposer.setPalmSize(c.palmSize);
    uint32_t t = rig.clock.now();
    line(rig, 1, 20, 220, 50, t);
    ASSERT_TRUE(rig.settle([&] { return rig.versions() == 2 && rig.objects().size() == 1; }));
    line(rig, 1, 20, 220, 110, t);
    ASSERT_TRUE(rig.settle([&] { return rig.versions() == 3 && rig.objects().size() == 2; }));
    const Ptr<QuilloraObject> upper = rig.objects()[0];
    const Ptr<QuilloraObject> lower = rig.objects()[1];
    EXPECT_NE(shownAt(rig, 120, 50), kPaper);

    // Down across the upper stroke, stopping short of the lower one.
    rig.view.disposer.setMode(c.mode);
    rig.view.touchDown(2, 120, 20, 10, t += 100);
    rig.view.touchMove(2, 120, 24, 40.0f, t += 50);
    EXPECT_EQ(rig.view.disposer.stateOf(2), InputDisposer::kEraserStroke);
    for (float y = 40; y <= 60; y += 10) rig.view.touchMove(2, 120, y, 40.0f, t += 10);
    rig.view.touchUp(2, 120, 60, 40.0f, t += 10);
    ASSERT_TRUE(rig.settle([&] { return rig.versions() == 4; }));

    const std::vector<Ptr<QuilloraObject>> page = rig.objects();
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[1].get(), lower.get()) << "the untouched stroke is the very same object";
    auto* remainder = dynamic_cast<Object*>(page[0].get());
    ASSERT_TRUE(remainder);
    EXPECT_GT(remainder->id(), lower->id()) << "the erased remainder is a new object in the old one's place";
    // The contact of radius 40 at x 120 took the line from 80 to 160.
    EXPECT_EQ(runsOf(*remainder), "20..81.25 140.156..200.02") << "cut in two, the ends kept beside the band";
    EXPECT_FALSE(remainder->erasePath().IsEmpty());
    for (int x : {84, 120, 156}) EXPECT_EQ(shownAt(rig, x, 50), kPaper) << x;
    for (int x : {40, 76, 164, 200}) EXPECT_NE(shownAt(rig, x, 50), kPaper) << x;
    EXPECT_NE(shownAt(rig, 120, 110), kPaper);
    // What the store holds reads back as what the archive shows.
    EXPECT_EQ(rig.note.store->receivedOf(0x201).back(), testsupport::bytesOf(remainder->toBin()));
  }
}

TEST(InputDisposerBoard, APalmAcrossTheStrokeBeingDrawnIsTakenOutOfItWhenItIsStored) {
  BoardRig rig;
  ASSERT_TRUE(rig.note.attach());
  rig.view.disposer.setPalmSize(30);
  uint32_t t = rig.clock.now();
  // A finger writes and stays down.
  rig.view.touchDown(1, 20, 50, 4, t);
  for (float x = 40; x <= 220; x += 20) rig.view.touchMove(1, x, 50, 4, t += 8);
  Stroke* pen = rig.view.toolStroke.get();
  ASSERT_TRUE(pen);
  // The side of the hand lands, grows, sweeps across the line and lifts.
  rig.view.touchDown(2, 120, 20, 10, t += 10);
  rig.view.touchMove(2, 120, 24, 40, t += 40);
  ASSERT_TRUE(rig.view.disposer.isPalmErasing());
  for (float y = 40; y <= 60; y += 10) rig.view.touchMove(2, 120, y, 40, t += 10);
  rig.view.touchUp(2, 120, 60, 40, t += 10);
  EXPECT_FALSE(rig.view.disposer.isPalmErasing());

  // The palm eraser's delay passes; the finger is still down.
  rig.clock.set(t + 150);
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.versions() == 2; }));
  EXPECT_EQ(rig.view.releases, (std::vector<std::string>{"eraser", "pen"}))
      << "the palm eraser's release finished the pen stroke under it";
  EXPECT_TRUE(pen->isFreed());
  const std::vector<Ptr<QuilloraObject>> page = rig.objects();
  ASSERT_EQ(page.size(), 1u);
  auto* stored = dynamic_cast<Object*>(page[0].get());
  ASSERT_TRUE(stored);
  EXPECT_EQ(runsOf(*stored), "20..81.25 140.156..200.02") << "cut in two up to where the finger had come";
  for (int x : {84, 120, 156}) EXPECT_EQ(shownAt(rig, x, 50), kPaper) << x;
  for (int x : {40, 76, 164, 196}) EXPECT_NE(shownAt(rig, x, 50), kPaper) << x;

  // The finger's up ends its contact; nothing more is stored.
  rig.view.touchMove(1, 230, 50, 4, t += 200);
  rig.view.touchUp(1, 230, 50, 4, t += 10);
  EXPECT_EQ(rig.view.disposer.toolStroke(), nullptr);
  ASSERT_TRUE(rig.settle([&] { return true; }));
  EXPECT_EQ(rig.versions(), 2);
}

// The select tool with a probe that tells when its worker has handled every point.
class ProbeSelectToolInfo : public StrokeSelect::SelectToolInfo {
 public:
  Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo>, const Matrix23& pageToView) override {
    return Stroke::make<testsupport::ProbeSelect>(worker, width(), height(), pageToView);
  }
};

TEST(InputDisposerBoard, InSelectModeATapSelectsAndAPalmStillErases) {
  BoardRig rig;
  ASSERT_TRUE(rig.note.attach());
  rig.view.select = new ProbeSelectToolInfo;
  rig.view.select->prepare(rig.view.workers.select(), 240, 160);
  rig.view.disposer.setPalmSize(30);
  uint32_t t = rig.clock.now();
  line(rig, 1, 20, 220, 50, t);
  ASSERT_TRUE(rig.settle([&] { return rig.objects().size() == 1; }));
  line(rig, 1, 20, 220, 110, t);
  ASSERT_TRUE(rig.settle([&] { return rig.objects().size() == 2; }));
  const Ptr<QuilloraObject> lower = rig.objects()[1];

  // Touch selects: a tap on the lower stroke. The tap is done once the worker has handled
  // its points and the view has had every report of them.
  rig.view.disposer.setMode(0x32);
  rig.view.touchDown(1, 120, 110, 4, t += 100);
  EXPECT_EQ(rig.view.disposer.stateOf(1), InputDisposer::kSelectStroke);
  rig.view.touchUp(1, 120, 110, 4, t += 30);
  auto* probe = dynamic_cast<testsupport::ProbeSelect*>(rig.view.disposer.selectStroke());
  ASSERT_TRUE(probe);
  ASSERT_TRUE(probe->awaitHandled());
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.dispatcher.runWakes() == 0; }));
  Ptr<document::QuilloraPage> edit = rig.note.archive->getEditPage(false);
  ASSERT_TRUE(edit && edit->count() == 2);
  EXPECT_EQ(edit->objectAt(0)->isSelectedBy(StrokeWorker::kSelectWorker), 0);
  EXPECT_EQ(edit->objectAt(1)->isSelectedBy(StrokeWorker::kSelectWorker), 1) << "the select tool took the tap";
  edit = nullptr;

  // A palm goes from the select stroke to the eraser and erases across the upper stroke.
  rig.view.touchDown(2, 120, 20, 10, t += 100);
  rig.view.touchMove(2, 120, 24, 40, t += 50);
  EXPECT_EQ(rig.view.disposer.stateOf(2), InputDisposer::kEraserStroke);
  for (float y = 40; y <= 60; y += 10) rig.view.touchMove(2, 120, y, 40, t += 10);
  rig.view.touchUp(2, 120, 60, 40, t += 10);
  ASSERT_TRUE(rig.settle([&] { return rig.view.releases.size() == 4 && rig.versions() == 4; }));
  // Besides the two lines: the eraser and the view's pen stroke made at the tap's down,
  // which got nothing (released by its worker or by the palm's hand-over, whichever is first).
  std::vector<std::string> released = rig.view.releases;
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<std::string>{"eraser", "pen", "pen", "pen"}));
  const std::vector<Ptr<QuilloraObject>> page = rig.objects();
  ASSERT_EQ(page.size(), 2u);
  auto* remainder = dynamic_cast<Object*>(page[0].get());
  ASSERT_TRUE(remainder);
  EXPECT_EQ(runsOf(*remainder), "20..81.25 140.156..200.02");
  EXPECT_EQ(page[1]->id(), lower->id()) << "the selected stroke the palm did not reach";
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
