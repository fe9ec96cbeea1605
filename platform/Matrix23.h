// 2x3 affine matrix from page coordinates to view pixels: (x, y) maps to
// (m0*x + m2*y + m4, m1*x + m3*y + m5). All arithmetic is single precision, each step
// rounded to float, so every build gives the same bits.
#pragma once

#include "platform/PointF.h"

namespace quillora {

struct Matrix23 {
  float m0 = 1.0f;
  float m1 = 0.0f;
  float m2 = 0.0f;
  float m3 = 1.0f;
  float m4 = 0.0f;
  float m5 = 0.0f;

  // Default-constructed matrices are the identity.
  constexpr Matrix23() = default;
  constexpr Matrix23(float a0, float a1, float a2, float a3, float a4, float a5)
      : m0(a0), m1(a1), m2(a2), m3(a3), m4(a4), m5(a5) {}

  // Exact comparison with 1, 0, 0, 1, 0, 0.
  bool isIdentity() const;

  // m0 m3 - m1 m2: the factor by which areas grow, negative when the matrix mirrors.
  float determinant() const { return m0 * m3 - m1 * m2; }

  // Writes the inverse into out (which may be this matrix) and returns it. A singular
  // matrix (determinant exactly 0) gives the identity.
  Matrix23& invert(Matrix23& out) const;

  // out = the matrix that applies first, then second. out may be either of them.
  static Matrix23& multiply(Matrix23& out, const Matrix23& first, const Matrix23& second);

  PointF map(float x, float y) const;
  PointF map(const PointF& p) const { return map(p.x, p.y); }

  friend bool operator==(const Matrix23& a, const Matrix23& b) {
    return a.m0 == b.m0 && a.m1 == b.m1 && a.m2 == b.m2 && a.m3 == b.m3 && a.m4 == b.m4 &&
           a.m5 == b.m5;
  }
  friend bool operator!=(const Matrix23& a, const Matrix23& b) { return !(a == b); }
};
static_assert(sizeof(Matrix23) == 24, "six floats");

}  // namespace quillora
