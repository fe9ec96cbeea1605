// The grainy pens' live strokes. The rules of a touch are fed point by point as the worker
// feeds them (Fed: no smoothing, page = view): the width ramp, opacities by size and by
// age, the fade-out at the lift, the 16-bit tick wrap, widths of 0, repeats and the tap.
// Then the real worker and a real archive: smoothing, the tools, cancel and its redraw,
// and strokes read back through a second archive as chalk and crayon objects.
#include "platform/stroke/pens/grain/GrainPenStroke.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/NullObject.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraArchive;
using Point = GrainPenStroke::Point;
using testsupport::ByteVector;
using testsupport::bytesOf;
using testsupport::PenRig;

// A pen whose inputs the test hands to the pen's rules directly, as the worker's process
// would after smoothing and mapping (here page = view).
template <class Pen>
class Fed : public Pen {
 public:
  using Pen::Pen;
  void feed(uint8_t id, uint8_t flags, uint32_t tick, float x, float y, float size) {
    os::MutexLock lock(this->renderMutex());
    auto& contact = this->contacts()[id];
    contact.active = (flags & InputPt::kLast) != 0 ? 0 : 1;
    this->addInput(contact, InputPt{id, flags, static_cast<uint16_t>(tick & 0xFFFF), x, y, size}, x, y);
  }
};

template <class Pen>
Ptr<Fed<Pen>> fedStroke(PenRig& rig, float width) {
  Ptr<Fed<Pen>> stroke = Stroke::make<Fed<Pen>>(rig.worker.get(), 160, 120, Pen::kReleaseDelay,
                                                LineInfo::fromBytes(SolidLineInfo::toBytes(width, 0xFF000000)),
                                                Matrix23());
  rig.strokes.push_back(stroke);
  return stroke;
}

// A touch fed at the ticks given, a point every 4 page units along y = 30; the last one
// lifts.
template <class Pen>
void touch(Fed<Pen>& s, uint8_t id, std::initializer_list<uint32_t> ticks, float size, float x0 = 10) {
  int i = 0;
  const int n = static_cast<int>(ticks.size());
  for (uint32_t t : ticks) {
    uint8_t flags = 0;
    if (i == 0) flags |= InputPt::kFirst;
    if (i == n - 1) flags |= InputPt::kLast;
    s.feed(id, flags, t, x0 + 4.0f * i, 30, size);
    ++i;
  }
}

std::string widthsAndOpacities(const CArray<Point>& points) {
  std::string out;
  for (const Point& p : points) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%g/%d%s", out.empty() ? "" : " ", p.width, p.opacity, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

TEST(GrainPenRules, TheChalkSwellsOverItsFirst100MsWithAnOpacityFromTheSize) {
  PenRig rig;
  struct Case {
    float size;
    // Width/opacity at 0, 50, 100 and 110 ms (line width 8, points 4 apart); the lift at
    // 110 ms inserts one fading point before it and one before the point at 100 ms.
    const char* expected;
  };
  const Case kCases[] = {
      {-1.0f, "4/255 6/255 6/166 8/77 8/39 8/1|"},  // a mouse: strength 1.5
      {-0.5f, "4/191 6/191 6/115 8/39 8/20 8/1|"},  // counts as 0.75
      {1.0f, "4/255 6/255 6/153 8/52 8/26 8/1|"},   // full touch: 10 ms old gives 52
      {0.3f, "4/76 6/76 6/46 8/17 8/9 8/1|"},
      {0.0f, "4/0 6/0 8/2 8/1|"},                   // steps of less than 4: no tail
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    Ptr<Fed<StrokeDrawChalk>> s = fedStroke<StrokeDrawChalk>(rig, 8);
    touch(*s, 1, {1000, 1050, 1100, 1110}, c.size);
    EXPECT_EQ(widthsAndOpacities(s->pointsOf(1)), c.expected);
  }
}

TEST(GrainPenRules, ChalkInkDarkensUntilItIs50MsOld) {
  PenRig rig;
  Ptr<Fed<StrokeDrawChalk>> s = fedStroke<StrokeDrawChalk>(rig, 8);
  // After the ramp: each point born at 1, aged by every later point of the touch.
  touch(*s, 1, {1000, 1100, 1110, 1130, 1150, 1151, 1200}, 1.0f);
  // 1100 is aged at 10, 30 and 50 ms (255); 1110 and 1130 are 41 and 21 ms old at 1151
  // (209, 108) and older than 50 ms at 1200, which ages them as at 50 ms (255), as a line
  // of fast moves would have them. 1150 is 50 ms old at 1200 (255), 1151 is 49 (249); the
  // lift adds one point between.
  EXPECT_EQ(widthsAndOpacities(s->pointsOf(1)), "4/255 8/255 8/255 8/255 8/255 8/249 8/125 8/1|");
}

TEST(GrainPenRules, TheCrayonsSizeScalesItsWidthAndItsInkRipensWhateverTheSize) {
  PenRig rig;
  struct Case {
    float size;
    // Line width 8, points 4 apart, at 0, 50, 100, 110 and 161 ms: the point at 100 ms
    // is 52 at 110 and 255 at 161, the one at 110 found 51 ms old is 255; the lift fades
    // from it in as many steps as the width allows (4 per line width).
    const char* expected;
  };
  const Case kCases[] = {
      {-0.5f, "2/255 3/255 4/255 4/255 4/191 4/128 4/64 4/1|"},  // 0.5 x 0.5 at the start
      {-3.0f, "8/255 12/255 16/255 16/255 16/1|"},               // -3 counts as -2: 2 x 0.5
      {0.7f, "4/255 6/255 8/255 8/255 8/128 8/1|"},              // a touch's size: width alone
      {0.0f, "0/255 0/255 0/255 0/255 0/1|"},                    // no width: only the rim
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.size);
    Ptr<Fed<StrokeDrawCrayon>> s = fedStroke<StrokeDrawCrayon>(rig, 8);
    touch(*s, 1, {1000, 1050, 1100, 1110, 1161}, c.size);
    EXPECT_EQ(widthsAndOpacities(s->pointsOf(1)), c.expected);
  }
}

TEST(GrainPenRules, ALiftInsertsATailFadingFromTheLastFullPoint) {
  PenRig rig;
  Ptr<Fed<StrokeDrawChalk>> s = fedStroke<StrokeDrawChalk>(rig, 2);
  // N at (10, 30) becomes fully inked 40 ms after it was laid; the lift at (15, 30) is born at 1.
  s->feed(1, InputPt::kFirst, 1000, 0, 30, -1);
  s->feed(1, 0, 1100, 10, 30, -1);
  s->feed(1, InputPt::kLast, 1140, 15, 30, -1);
  const CArray<Point> points = s->pointsOf(1);
  ASSERT_EQ(points.GetSize(), 12);
  std::string tail;
  for (int i = 1; i < points.GetSize(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%g:%d", tail.empty() ? "" : " ", points[i].x, points[i].opacity);
    tail += text;
  }
  EXPECT_EQ(tail, "10:255 10.5:229 11:204 11.5:178 12:153 12.5:128 13:102 13.5:77 14:51 14.5:26 15:1");
  for (int i = 2; i < 11; ++i) EXPECT_EQ(points[i].width, 2.0f) << "the full point's width";
  EXPECT_EQ(points[0].opacity, 255) << "the walk stopped before N";
}

TEST(GrainPenRules, ATouchAcrossTheWrapOfThe16BitClockRampsAndAgesAsAnyOther) {
  PenRig rig;
  struct Case {
    const char* what;
    uint32_t start;
  };
  const Case kCases[] = {{"0x7FFF to 0x8000", 0x17FF0}, {"0xFFFF to 0x0000", 0x2FFE0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<Fed<StrokeDrawChalk>> chalk = fedStroke<StrokeDrawChalk>(rig, 8);
    // Differences of ticks widened with their sign would make the width at +50 negative.
    touch(*chalk, 1, {c.start, c.start + 50, c.start + 100, c.start + 110}, 1.0f);
    EXPECT_EQ(widthsAndOpacities(chalk->pointsOf(1)), "4/255 6/255 6/153 8/52 8/26 8/1|");
    Ptr<Fed<StrokeDrawCrayon>> crayon = fedStroke<StrokeDrawCrayon>(rig, 8);
    touch(*crayon, 1, {c.start, c.start + 50, c.start + 100, c.start + 110}, 1.0f);
    EXPECT_EQ(widthsAndOpacities(crayon->pointsOf(1)), "4/255 6/255 6/153 8/52 8/26 8/1|");
  }
}

TEST(GrainPenRules, ALineOfNoWidthLiftsWithoutATailAndWithoutDividingByZero) {
  PenRig rig;
  // The crayon at size 0, and a chalk whose line style has width 0.
  Ptr<Fed<StrokeDrawCrayon>> crayon = fedStroke<StrokeDrawCrayon>(rig, 8);
  touch(*crayon, 1, {1000, 1100, 1110, 1120}, 0.0f);
  Ptr<Fed<StrokeDrawChalk>> chalk = fedStroke<StrokeDrawChalk>(rig, 0);
  touch(*chalk, 1, {1000, 1100, 1140, 1145}, -1.0f);
  for (const CArray<Point>& points : {crayon->pointsOf(1), chalk->pointsOf(1)}) {
    ASSERT_EQ(points.GetSize(), 4);
    for (const Point& p : points) {
      EXPECT_EQ(p.width, 0.0f);
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
}

TEST(GrainPenRules, ARepeatedInputStoresOnePointAndATapOneOfHalfWidth) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<Fed<StrokeDrawChalk>> s = fedStroke<StrokeDrawChalk>(rig, 6);
  s->feed(1, InputPt::kFirst, 1000, 20, 20, -0.5f);
  s->feed(1, 0, 1000, 20, 20, -0.5f);
  EXPECT_EQ(s->pointsOf(1).GetSize(), 1);
  // A tap: one input that is first and last.
  s->feed(2, InputPt::kFirst | InputPt::kLast, 1000, 60, 40, -0.5f);
  EXPECT_EQ(widthsAndOpacities(s->pointsOf(2)), "3/191|");
  // Solid to r / 2, soft out to r + 1 (r = 1.5).
  Ptr<wCalcBitmap8> disc = wCalcBitmap8::create(160, 120);
  disc->Clear();
  IRect unused;
  std::vector<uint8_t> ramp(1024);
  for (int n = 0; n < 1024; ++n) ramp[static_cast<size_t>(n)] = static_cast<uint8_t>(n * 191 / 1023);
  disc->DrawCircle1(unused, 60, 40, 0.75f, 1.75f, ramp.data());
  for (int y = 35; y < 46; ++y) {
    for (int x = 55; x < 66; ++x) {
      EXPECT_EQ(bitmap::testsupport::pixel(*rig.coverage(), x, y), bitmap::testsupport::pixel(*disc, x, y)) << x << "," << y;
    }
  }
  s->commit(rig.note.archive.get());
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.store->receivedOf(0x202).size() == 1; }));
  const ByteVector record = rig.note.store->receivedOf(0x202)[0];
  EXPECT_EQ(record.size(), 28u + 12 * 2 + 1) << "the touch of one point, and the tap";
}

TEST(GrainPenRules, ATapIsARecordOf41Bytes) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<Fed<StrokeDrawCrayon>> s = fedStroke<StrokeDrawCrayon>(rig, 6);
  s->feed(1, InputPt::kFirst | InputPt::kLast, 1000, 60, 40, -1.0f);
  s->commit(rig.note.archive.get());
  ASSERT_TRUE(rig.note.pumpUntil([&] { return rig.note.store->receivedOf(0x205).size() == 1; }));
  EXPECT_EQ(rig.note.store->receivedOf(0x205)[0].size(), 41u);
}

// ---- On the real worker. ----

TEST(GrainPenTool, ToolIdsDelaysAndTheToolCheck) {
  installPens();
  struct Case {
    ByteVector toolId;
    ToolInfo::Family family;
  };
  EXPECT_EQ(bytesOf(StrokeDrawChalk::toolBytes()), (ByteVector{10, 0x02, 0xBC}));
  EXPECT_EQ(bytesOf(StrokeDrawCrayon::toolBytes()), (ByteVector{13, 0x02, 0xBC}));
  const Case kCases[] = {{{10, 0x02, 0xBC}, ToolInfo::kChalk}, {{13, 0x02, 0xBC}, ToolInfo::kCrayon}};
  for (const Case& c : kCases) {
    Ptr<ToolInfo> tool = ToolInfo::create(testsupport::toBytes(c.toolId));
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->family(), c.family);
    EXPECT_EQ(tool->releaseDelay(), 700);
  }
  EXPECT_EQ(StrokeDrawChalk::createToolInfo(-5)->releaseDelay(), 0);

  PenRig rig;
  Ptr<StrokeDrawChalk> chalk =
      testsupport::grainStroke<StrokeDrawChalk>(rig, SolidLineInfo::toBytes(6, 0xFF000000));
  ASSERT_TRUE(chalk);
  Ptr<ToolInfo> same = StrokeDrawChalk::createToolInfo(700);
  Ptr<ToolInfo> faster = StrokeDrawChalk::createToolInfo(500);
  Ptr<ToolInfo> crayon = StrokeDrawCrayon::createToolInfo(700);
  const struct {
    int code;
    JObject* arg;
    int result;
  } kControls[] = {{-1, same.get(), 1}, {-1, faster.get(), 0}, {-1, crayon.get(), 0}, {0, same.get(), 0}};
  for (const auto& c : kControls) EXPECT_EQ(chalk->control(c.code, c.arg), c.result);

  testsupport::TraceLog trace;
  Ptr<ToolInfo> tool = StrokeDrawCrayon::createToolInfo(700);
  tool->prepare(rig.worker.get(), 200, 100);
  EXPECT_EQ(trace.count("I Crayon: create calcBitmap"), 1);
  EXPECT_EQ(tool->createStroke(rig.worker.get(), nullptr, Matrix23()), nullptr);
  EXPECT_EQ(tool->createStroke(rig.worker.get(), LineInfo::fromBytes(EraserLineInfo::toBytes(4)), Matrix23()), nullptr);
}

TEST(GrainPenLive, TheWorkerSmoothsAndRampsAcrossTheClocksWrap) {
  PenRig rig;
  Ptr<StrokeDrawChalk> s = testsupport::grainStroke<StrokeDrawChalk>(rig, SolidLineInfo::toBytes(8, 0xFF000000));
  const uint32_t t = 0x37FF0;
  s->down(1, 10, 30, 1.0f, t);
  s->move(1, 30, 30, 1.0f, t + 50);
  s->move(1, 50, 30, 1.0f, t + 100);
  s->up(1, 70, 30, 1.0f, t + 110);
  ASSERT_TRUE(testsupport::awaitGrainPoints(*s, 1, 4));
  const CArray<Point> points = s->pointsOf(1);
  ASSERT_GE(points.GetSize(), 4);
  EXPECT_EQ(widthsAndOpacities(points).substr(0, 11), "4/255 6/255");
  EXPECT_EQ(points[1].x, 20.0f) << "halfway to its input";
  // The point at +100 (smoothed to x = 35) has the full width and is 52 after 10 ms; the
  // lift's tail lies on both sides of it.
  const Point* full = nullptr;
  for (const Point& p : points) {
    if (p.x == 35.0f) full = &p;
    EXPECT_GT(p.width, 0.0f) << p.x;
  }
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->width, 8.0f);
  EXPECT_EQ(full->opacity, 52);
}

TEST(GrainPenLive, CancellingTheOnlyTouchLeavesNoInkAndTheNextTouchRampsAgain) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawCrayon> s = testsupport::grainStroke<StrokeDrawCrayon>(rig, SolidLineInfo::toBytes(12, 0xFF000000));
  const uint32_t t = rig.clock.now();
  s->down(1, 20, 20, -2.0f, t);
  for (int i = 1; i <= 10; ++i) s->move(1, 20.0f + 12 * i, 20.0f + 7 * i, -2.0f, t + 20 * i);
  ASSERT_TRUE(testsupport::awaitGrainPoints(*s, 1, 11));
  rig.note.dispatcher.runWakes();
  rig.view.calls.clear();
  s->cancel(1, t + 220);
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    return std::any_of(rig.view.calls.begin(), rig.view.calls.end(),
                       [](const std::string& c) { return c.rfind("update 0 ", 0) == 0; });
  }));
  // The line was 24 wide: the area cleared reaches its rim although no contact is left.
  Ptr<wCalcBitmap8> coverage = rig.coverage();
  int left = 0;
  for (int y = 0; y < coverage->height(); ++y) {
    for (int x = 0; x < coverage->width(); ++x) left += bitmap::testsupport::pixel(*coverage, x, y) != 0;
  }
  EXPECT_EQ(left, 0);
  // The same contact again: a new touch, from the start of its ramp.
  s->down(1, 40, 100, -1.0f, t + 400);
  s->up(1, 60, 100, -1.0f, t + 450);
  ASSERT_TRUE(testsupport::awaitGrainPoints(*s, 1, 2));
  EXPECT_EQ(widthsAndOpacities(s->pointsOf(1)), "6/255 9/255|");
}

TEST(GrainPenLive, CancellingOneOfTwoContactsKeepsTheOthersTicksInStep) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawChalk> s = testsupport::grainStroke<StrokeDrawChalk>(rig, SolidLineInfo::toBytes(6, 0xFF000000));
  const uint32_t t = rig.clock.now();
  s->down(1, 10, 30, 1.0f, t);
  s->down(2, 10, 90, 1.0f, t);
  s->move(1, 30, 30, 1.0f, t + 100);
  s->move(2, 30, 90, 1.0f, t + 100);
  ASSERT_TRUE(testsupport::awaitGrainPoints(*s, 2, 2));
  s->cancel(2, t + 105);
  s->move(1, 50, 30, 1.0f, t + 110);
  s->up(1, 70, 30, 1.0f, t + 140);
  ASSERT_TRUE(testsupport::awaitGrainPoints(*s, 1, 4));
  EXPECT_EQ(s->pointsOf(2).GetSize(), 0);
  const CArray<Point> one = s->pointsOf(1);
  // At the lift the point at +100 is 40 ms old (204), the one at +110 30 ms (153): ages
  // measured from their own ticks. The lift's tail fades through them, so they are looked
  // for by their opacities.
  std::vector<int> opacities;
  for (int i = 0; i < one.GetSize(); ++i) opacities.push_back(one[i].opacity);
  EXPECT_NE(std::find(opacities.begin(), opacities.end(), 204), opacities.end());
  EXPECT_NE(std::find(opacities.begin(), opacities.end(), 153), opacities.end());
}

// Committed through the channel's threads into the memory store, each pen's stroke reads
// back through a second archive as that pen's object, byte for byte.
TEST(GrainPenEndToEnd, ChalkAndCrayonStrokesReadBackAsTheirOwnObjects) {
  testsupport::useGrainFiles();
  PenRig rig(200, 150);
  ASSERT_TRUE(rig.note.attach());
  const uint32_t inks[] = {0xFF2050C0, 0xFFC04020};
  for (int pen = 0; pen < 2; ++pen) {
    Ptr<Stroke> stroke =
        pen == 0 ? Ptr<Stroke>(testsupport::grainStroke<StrokeDrawChalk>(rig, SolidLineInfo::toBytes(9, inks[pen])))
                 : Ptr<Stroke>(testsupport::grainStroke<StrokeDrawCrayon>(rig, SolidLineInfo::toBytes(9, inks[pen])));
    const uint32_t t = rig.clock.now();
    const float y = 40.0f + 60.0f * pen;
    stroke->down(1, 20, y, -1, t);
    for (int i = 1; i <= 30; ++i) stroke->move(1, 20.0f + 5.0f * i, y + static_cast<float>(i % 7), -0.6f, t + 8 * i);
    stroke->up(1, 180, y, -1, t + 260);
    ASSERT_TRUE(rig.release(*stroke, 2 + pen));
  }
  ASSERT_EQ(rig.note.store->receivedOf(0x202).size(), 1u);
  ASSERT_EQ(rig.note.store->receivedOf(0x205).size(), 1u);
  const auto pageDrawn = [](QuilloraArchive& archive) {
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(200, 150, 0xFFFFFFFF);
    IRect area(0, 0, 200, 150);
    archive.drawPage(area, target.get(), Matrix23(), document::QuilloraPage::kDrawAll);
    return bitmap::testsupport::checksum(*target);
  };
  const uint32_t pixels = pageDrawn(*rig.note.archive);
  rig.note.archive->setNotify(nullptr);

  Ptr<QuilloraArchive> reader = new QuilloraArchive(new dataspace::DirectBinaryIO(rig.note.store));
  document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    return reader->page() && reader->isPageComplete() && reader->page()->count() == 2 &&
           !document::NullObject::is(reader->page()->objectAt(0)) && !document::NullObject::is(reader->page()->objectAt(1));
  }));
  EXPECT_TRUE(dynamic_cast<StrokeDrawChalk::MyObject*>(reader->page()->get(0).get()));
  EXPECT_TRUE(dynamic_cast<StrokeDrawCrayon::MyObject*>(reader->page()->get(1).get()));
  EXPECT_EQ(bytesOf(reader->page()->get(0)->toBin()), rig.note.store->receivedOf(0x202)[0]);
  EXPECT_EQ(bytesOf(reader->page()->get(1)->toBin()), rig.note.store->receivedOf(0x205)[0]);
  // Widths read back without their lowest 8 bits, so the pixels may differ a little from
  // the live objects'; both pens' ink is there.
  Ptr<bitmap::wBitmap32> blank = bitmap::testsupport::filledBitmap32(200, 150, 0xFFFFFFFF);
  EXPECT_NE(pageDrawn(*reader), bitmap::testsupport::checksum(*blank));
  EXPECT_NE(pixels, bitmap::testsupport::checksum(*blank));
  reader->setNotify(nullptr);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
