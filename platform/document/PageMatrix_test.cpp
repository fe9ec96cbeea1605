#include "platform/document/PageMatrix.h"

#include <gtest/gtest.h>

namespace quillora {
namespace document {
namespace {

TEST(PageMatrix, UnturnedPageIsStretchedOverTheRectangle) {
  Matrix23 out;
  EXPECT_EQ(makePageMatrix(600, 800, out, 400, 300, 0, 0, 0), Matrix23(2, 0, 0, 2, 0, 0));
  // Aspect ratio not kept; the rectangle's corner is the offset.
  EXPECT_EQ(makePageMatrix(130, 110, out, 50, 40, 10, 30, 0), Matrix23(2, 0, 0, 2.5f, 10, 30));
  // A page without area maps as the identity.
  out = Matrix23(5, 5, 5, 5, 5, 5);
  EXPECT_TRUE(makePageMatrix(100, 100, out, 0, 300, 0, 0, 90).isIdentity());
}

TEST(PageMatrix, TurnedPagesFillTheRectangle) {
  // Page 10 x 20 onto (0, 0)-(200, 100), and where its corners land.
  struct Case {
    float degrees;
    PointF origin, rightTop, leftBottom;
  };
  const Case kCases[] = {
      {90, {200, 0}, {200, 100}, {0, 0}},
      {180, {200, 100}, {0, 100}, {200, 0}},
      {270, {0, 100}, {0, 0}, {200, 100}},
      {90.5f, {200, 0}, {199.12735f, 99.99619f}, {0.00762f, -1.74530f}},  // the integer part picks the corner
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.degrees);
    Matrix23 m;
    makePageMatrix(100, 200, m, 10, 20, 0, 0, c.degrees);
    const PointF points[3] = {m.map(0, 0), m.map(10, 0), m.map(0, 20)};
    const PointF expected[3] = {c.origin, c.rightTop, c.leftBottom};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(points[i].x, expected[i].x, 1e-3) << "corner " << i;
      EXPECT_NEAR(points[i].y, expected[i].y, 1e-3) << "corner " << i;
    }
  }
}

TEST(PageMatrix, OtherAnglesTurnAboutTheTopLeftCorner) {
  Matrix23 m;
  makePageMatrix(100, 100, m, 100, 100, 0, 0, 45);
  const PointF p = m.map(100, 0);
  EXPECT_NEAR(p.x, 70.7107, 1e-3);
  EXPECT_NEAR(p.y, 70.7107, 1e-3);
  EXPECT_EQ(m.m4, 0.0f);
  EXPECT_EQ(m.m5, 0.0f);
}

}  // namespace
}  // namespace document
}  // namespace quillora
