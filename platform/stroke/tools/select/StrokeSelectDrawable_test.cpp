// The select tool's display side on its own (a stroke without a worker): the lasso dots
// laid along a contact's path and closed back to its start, movedAway, erasing dots, the
// cursor overlay, and the transforms of a gesture before and after a composite.
#include "platform/stroke/tools/select/StrokeSelectDrawable.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/tools/select/StrokeSelect.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraPoint;
using Record = StrokeSelect::IdArrayQuilloraPoint;

class DrawableTest : public ::testing::Test {
 protected:
  // A stroke of a 120 x 80 view with no worker; the drawable maps page to view by pageToView.
  void make(const Matrix23& pageToView = Matrix23()) {
    stroke = Stroke::make<StrokeSelect>(nullptr, 120, 80, pageToView);
    drawable = stroke->drawable();
    record.id = 4;
  }
  std::vector<float> dotXs() {
    std::vector<float> xs;
    for (const StrokeSelect::IdSelPoint& d : stroke->dotsShown()) xs.push_back(d.x);
    return xs;
  }
  int inked() {
    const wCalcBitmap8& c = *drawable->coverage();
    int n = 0;
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) n += c.row(y)[x] != 0;
    }
    return n;
  }

  Ptr<StrokeSelect> stroke;
  StrokeSelect::Drawable* drawable = nullptr;
  Record record;
};

TEST_F(DrawableTest, DotsLieTwentyPixelsApartAndTheLastPointClosesTheLasso) {
  make();
  drawable->addLassoDots(record, QuilloraPoint{0, 10, 40});
  EXPECT_FALSE(record.noDotYet);
  // 45 pixels on: dots at 20 and 40, the last 5 wait.
  const IRect box = drawable->addLassoDots(record, QuilloraPoint{0, 55, 40});
  EXPECT_EQ(dotXs(), (std::vector<float>{10, 30, 50}));
  EXPECT_EQ(box.left, 30 - 5);
  EXPECT_TRUE(record.movedAway);
  drawable->addLassoDots(record, QuilloraPoint{0, 64, 40});
  EXPECT_EQ(dotXs().size(), 3u) << "14 pixels from the last dot";
  // The last point, 50 from the first dot along the line: dots back towards the start.
  drawable->addLassoDots(record, QuilloraPoint{1, 60, 40});
  EXPECT_EQ(dotXs(), (std::vector<float>{10, 30, 50, 30, 10}));
}

TEST_F(DrawableTest, MovedAwayAtExactlyTwentyViewPixels) {
  struct Case {
    float x, y;
    bool movedAway;
  };
  const Case kCases[] = {{29.9f, 40, false}, {30, 40, true}, {22, 56, true}, {22, 55.9f, false}};
  for (const Case& c : kCases) {
    make();
    drawable->addLassoDots(record, QuilloraPoint{0, 10, 40});
    drawable->addLassoDots(record, QuilloraPoint{0, c.x, c.y});
    EXPECT_EQ(record.movedAway != 0, c.movedAway) << c.x << "," << c.y;
    record = Record();
  }
}

TEST_F(DrawableTest, DotsAreLaidInViewPixels) {
  // Page shown at twice its size and shifted: 10 page units are 20 view pixels.
  make(Matrix23(2, 0, 0, 2, 5, 0));
  drawable->addLassoDots(record, QuilloraPoint{0, 10, 20});
  drawable->addLassoDots(record, QuilloraPoint{0, 32, 20});
  EXPECT_EQ(dotXs(), (std::vector<float>{25, 45, 65}));
  EXPECT_TRUE(record.movedAway);
}

TEST_F(DrawableTest, ErasingDotsClearsTheirSquaresAndNothingForAnIdWithoutDots) {
  make();
  drawable->addLassoDots(record, QuilloraPoint{0, 2, 40});
  drawable->addLassoDots(record, QuilloraPoint{0, 42, 40});
  const int before = inked();
  ASSERT_GT(before, 0);
  EXPECT_EQ(drawable->eraseLassoDots(9), IRect::empty());
  EXPECT_EQ(inked(), before);
  // The square of the dot at x 2 is clamped at the left edge.
  EXPECT_EQ(drawable->eraseLassoDots(4), IRect(0, 35, 48, 46));
  EXPECT_EQ(inked(), 0);
  EXPECT_TRUE(stroke->dotsShown().empty());
}

TEST_F(DrawableTest, TheCursorEmptiesItsAreaWithOrWithoutDots) {
  make();
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(120, 80);
  target->FillRect(0, 0, 120, 80, 0xFFFFFFFF);
  IRect area(0, 0, 120, 80);
  drawable->DrawCursor(target.get(), area, 0, 0);
  EXPECT_EQ(area, IRect::empty());
  drawable->addLassoDots(record, QuilloraPoint{0, 60, 40});
  area = IRect(0, 0, 120, 80);
  drawable->DrawCursor(target.get(), area, 0, 0);
  EXPECT_EQ(area, IRect::empty());
  EXPECT_EQ(target->row(40)[60], 0xFFFFFF00u);
  area = IRect(0, 0, 120, 80);
  drawable->DrawCursor(nullptr, area, 0, 0);
  EXPECT_EQ(area, IRect(0, 0, 120, 80)) << "no target: nothing at all";
}

TEST_F(DrawableTest, AGestureIsTakenUpByTheNextCompositeOnly) {
  make();
  EXPECT_EQ(drawable->selectionFrameBox(), IRect::empty()) << "nothing shown, no frame";
  EXPECT_EQ(drawable->setGestureTransform(5, 6, 0, 0, 1), IRect::empty());
  drawable->drawSelection(nullptr, nullptr, IRect(0, 0, 120, 80), 0, 0);
  EXPECT_TRUE(drawable->pendingTransform().isIdentity()) << "without a target the step waits";
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(120, 80);
  drawable->drawSelection(target.get(), nullptr, IRect(0, 0, 120, 80), 0, 0);
  EXPECT_EQ(drawable->pendingTransform(), Matrix23(1, 0, 0, 1, 5, 6));
  // A zoom about (10, 10) twice as large, then 3 to the right.
  drawable->resetTransforms(true);
  drawable->setGestureTransform(3, 0, 10, 10, 2);
  drawable->drawSelection(target.get(), nullptr, IRect(0, 0, 120, 80), 0, 0);
  const PointF pivot = drawable->pendingTransform().map(10, 10);
  const PointF corner = drawable->pendingTransform().map(0, 0);
  EXPECT_EQ(pivot, (PointF{13, 10}));
  EXPECT_EQ(corner, (PointF{-7, -10}));
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
