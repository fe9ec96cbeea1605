/*
 * Inverts, multiplies and applies affine matrices in float, building each matrix in full before
 * writing it to the output.
 */
#include "platform/Matrix23.h"

namespace quillora {

bool Matrix23::isIdentity() const {
  return m0 == 1.0f && m1 == 0.0f && m2 == 0.0f && m3 == 1.0f && m4 == 0.0f && m5 == 0.0f;
}

Matrix23& Matrix23::invert(Matrix23& out) const {
  const float det = determinant();
  // Only an exact zero stops here; a tiny determinant still divides and may give huge or infinite
  // entries.
  if (det == 0.0f) {
    out = Matrix23();
    return out;
  }
  // Computed into a local first: out may be this matrix.
  const Matrix23 inverse(m3 / det, -m1 / det, -m2 / det, m0 / det, (m2 * m5 - m3 * m4) / det,
                         (m1 * m4 - m0 * m5) / det);
  out = inverse;
  return out;
}

Matrix23& Matrix23::multiply(Matrix23& out, const Matrix23& first, const Matrix23& second) {
  const Matrix23& f = first;
  const Matrix23& s = second;
  // Translating by 5 and then scaling by 2 gives m4 = 2*5 + 0*0 + 0 = 10.
  const Matrix23 product(s.m0 * f.m0 + s.m2 * f.m1, s.m1 * f.m0 + s.m3 * f.m1,
                         s.m0 * f.m2 + s.m2 * f.m3, s.m1 * f.m2 + s.m3 * f.m3,
                         s.m0 * f.m4 + s.m2 * f.m5 + s.m4, s.m1 * f.m4 + s.m3 * f.m5 + s.m5);
  out = product;
  return out;
}

PointF Matrix23::map(float x, float y) const { return PointF{m0 * x + m2 * y + m4, m1 * x + m3 * y + m5}; }

}  // namespace quillora
