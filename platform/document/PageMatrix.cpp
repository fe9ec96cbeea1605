#include "platform/document/PageMatrix.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace quillora {
namespace document {

Matrix23& makePageMatrix(int bottom, int right, Matrix23& out, float pageWidth, float pageHeight, int left, int top,
                         float degrees) {
  const float area = pageWidth * pageHeight;
  if (area == 0.0f) {
    out = Matrix23();
    return out;
  }
  const float sx = pageHeight / area;  // 1 / pageWidth
  const float sy = pageWidth / area;   // 1 / pageHeight
  // Sides in int64: a rectangle that spans more than the int range must not overflow.
  float tw = static_cast<float>(int64_t{right} - left);
  float th = static_cast<float>(int64_t{bottom} - top);
  float tx = static_cast<float>(left);
  float ty = static_cast<float>(top);
  if (degrees == 0.0f) {
    out = Matrix23(tw * sx, 0.0f, 0.0f, th * sy, tx, ty);
    return out;
  }
  // The quarter turns by the integer part of the angle, taken as a float: the angle may
  // be out of int range.
  const float quarter = std::trunc(degrees);
  if (quarter == 90.0f) {
    tx = static_cast<float>(right);
    std::swap(tw, th);
  } else if (quarter == 180.0f) {
    tx = static_cast<float>(right);
    ty = static_cast<float>(bottom);
  } else if (quarter == 270.0f) {
    ty = static_cast<float>(bottom);
    std::swap(tw, th);
  }
  const float r = degrees * 0.017453292f;
  const float cs = static_cast<float>(std::cos(static_cast<double>(r)));
  const float sn = static_cast<float>(std::sin(static_cast<double>(r)));
  out = Matrix23(cs * tw * sx, sn * tw * sx, -sn * th * sy, cs * th * sy, tx, ty);
  return out;
}

}  // namespace document
}  // namespace quillora
