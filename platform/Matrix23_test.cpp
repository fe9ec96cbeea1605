/*
 * Checks the matrix operations first with small values whose results are exact in float, compared
 * with ==, and then with values that must round, compared bit by bit. Calls whose output is also
 * an input are covered for both invert and multiply.
 */
#include "platform/Matrix23.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quillora {
namespace {

// Copying with memcpy reads the bits without breaking the aliasing rules; unlike ==, the bits tell
// -0.0 from 0.0.
uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::vector<uint32_t> bitsOf(const Matrix23& m) {
  return {bitsOf(m.m0), bitsOf(m.m1), bitsOf(m.m2), bitsOf(m.m3), bitsOf(m.m4), bitsOf(m.m5)};
}

TEST(Matrix23, InvertsAScaleWithTranslation) {
  const Matrix23 m(2, 0, 0, 4, 10, 20);
  Matrix23 inverse;
  EXPECT_EQ(&m.invert(inverse), &inverse);
  // The determinant is 2*4 = 8, so m4 is (0*20 - 4*10) / 8 = -5 and m5 is (0*10 - 2*20) / 8 = -5.
  EXPECT_EQ(inverse, Matrix23(0.5f, 0, 0, 0.25f, -5, -5));
  EXPECT_EQ(inverse.map(m.map(3, 7)), (PointF{3, 7}));
}

TEST(Matrix23, SingularMatrixInvertsToTheIdentity) {
  const Matrix23 kSingular[] = {
      {1, 2, 2, 4, 5, 6},  // m0*m3 == m1*m2
      {0, 0, 0, 0, 3, 3},
      {0, 1, 0, 1, 0, 0},
  };
  for (const Matrix23& m : kSingular) {
    // Starting from nines makes the test fail if invert leaves out untouched.
    Matrix23 out(9, 9, 9, 9, 9, 9);
    m.invert(out);
    EXPECT_TRUE(out.isIdentity());
  }
}

TEST(Matrix23, InvertMayWriteIntoItself) {
  Matrix23 m(2, 0, 0, 4, 10, 20);
  m.invert(m);
  EXPECT_EQ(m, Matrix23(0.5f, 0, 0, 0.25f, -5, -5));
}

TEST(Matrix23, ProductAppliesFirstThenSecond) {
  const Matrix23 translate(1, 0, 0, 1, 5, 0);
  const Matrix23 scale(2, 0, 0, 2, 0, 0);
  Matrix23 product;
  Matrix23::multiply(product, translate, scale);
  // (1, 1) moves to (6, 1) and doubles to (12, 2); the other order would give (7, 2).
  EXPECT_EQ(product.map(1, 1), (PointF{12, 2}));

  Matrix23 inPlace = translate;
  Matrix23::multiply(inPlace, inPlace, scale);
  EXPECT_EQ(inPlace, product);
}

TEST(Matrix23, IdentityIsAnExactComparison) {
  EXPECT_TRUE(Matrix23().isIdentity());
  EXPECT_FALSE(Matrix23(1, 0, 0, 1, 0, 1e-30f).isIdentity());
  // -0.0 compares equal to 0.0, so the matrix still counts as the identity.
  EXPECT_TRUE(Matrix23(1, -0.0f, 0, 1, 0, 0).isIdentity());
}

// Every step rounded to float: wider intermediates or fused multiply-adds change these
// bits, and then the builds would draw different pixels.
TEST(Matrix23, ResultsAreRoundedToFloatAtEveryStep) {
  const Matrix23 a(3.1f, 1.7f, 0.3f, 2.9f, 10.7f, -3.3f);
  const Matrix23 b(0.7f, -0.2f, 0.4f, 1.3f, 2.5f, -7.1f);

  Matrix23 inverse;
  a.invert(inverse);
  EXPECT_EQ(bitsOf(inverse), (std::vector<uint32_t>{0x3eaf1828, 0xbe4d4875, 0xbd10e7da,
                                                    0x3ebb2b79, 0xc071a910, 0x40567d97}));
  Matrix23 product;
  Matrix23::multiply(product, a, b);
  EXPECT_EQ(bitsOf(product), (std::vector<uint32_t>{0x40366666, 0x3fcb851f, 0x3faf5c2a,
                                                    0x406d70a4, 0x410ab852, 0xc1587ae2}));
  const PointF p = a.map(1.3f, 2.7f);
  EXPECT_EQ(bitsOf(p.x), 0x4178a3d6u);
  EXPECT_EQ(bitsOf(p.y), 0x40d7ae16u);
}

}  // namespace
}  // namespace quillora
