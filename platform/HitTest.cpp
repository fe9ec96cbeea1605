#include "platform/HitTest.h"

namespace quillora {

bool isPointInCircle(float x, float y, float cx, float cy, float r) {
  const float dx = cx - x;
  const float dy = cy - y;
  return r * r >= dx * dx + dy * dy;
}

bool isPointNearSegment(float px, float py, float x1, float y1, float x2, float y2, float r) {
  const float ax = px - x1;
  const float ay = py - y1;
  const float bx = px - x2;
  const float by = py - y2;
  const float sx = x2 - x1;
  const float sy = y2 - y1;
  const float dA = ax * ax + ay * ay;
  const float dB = bx * bx + by * by;
  const float length2 = sx * sx + sy * sy;
  const float rr = r * r;
  // Beyond A (a zero-length segment lands here too, so length2 is never 0 below).
  if (dB >= dA + length2) return dA <= rr;
  if (dA >= length2 + dB) return dB <= rr;
  const float cross = sy * ax - sx * ay;
  return cross * cross / length2 <= rr;
}

bool isSegmentNearBox(float x1, float y1, float x2, float y2, float r, float left, float top, float right,
                      float bottom) {
  // The segment crosses or touches the box: clipped against each side in turn, some part
  // of it is left (an end inside the box included).
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float p[4] = {-dx, dx, -dy, dy};
  const float q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  float t0 = 0.0f;
  float t1 = 1.0f;
  bool crosses = true;
  for (int i = 0; i < 4 && crosses; ++i) {
    if (p[i] == 0.0f) {
      crosses = q[i] >= 0.0f;
    } else {
      const float t = q[i] / p[i];
      if (p[i] < 0.0f) {
        if (t > t1) crosses = false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) crosses = false;
        if (t < t1) t1 = t;
      }
    }
  }
  if (crosses) return true;
  // Otherwise the nearest point of the box to the segment is a corner, or the nearest
  // point of the segment is an end.
  const float xs[2] = {left, right};
  const float ys[2] = {top, bottom};
  for (float cx : xs) {
    for (float cy : ys) {
      if (isPointNearSegment(cx, cy, x1, y1, x2, y2, r)) return true;
    }
  }
  const auto endNear = [&](float x, float y) {
    const float ex = x < left ? left - x : (x > right ? x - right : 0.0f);
    const float ey = y < top ? top - y : (y > bottom ? y - bottom : 0.0f);
    return ex * ex + ey * ey <= r * r;
  };
  return endNear(x1, y1) || endNear(x2, y2);
}

namespace {

// Which side of the scan line a corner lies on, compared by sign rather than by a
// product of two differences, which can underflow to 0 for tiny ones.
bool oppositeSides(float a, float b) { return (a < 0.0f && b > 0.0f) || (a > 0.0f && b < 0.0f); }

}  // namespace

bool isPointInPolygon(int32_t count, const float* ys, float px, float py, const float* xs) {
  if (count < 3) return false;
  // A corner on the scan line is a crossing when the nearest corners off the line before
  // and after it lie on opposite sides; it is counted once, at the edge that leaves it.
  // offLineDy follows the last corner off the line before the current predecessor, so a
  // horizontal edge lying on the scan line is passed over like a single corner.
  float offLineDy = 0.0f;
  for (int32_t k = count - 2; k >= 0; --k) {
    const float dy = ys[k] - py;
    if (dy != 0.0f) {
      offLineDy = dy;
      break;
    }
  }
  int32_t winding = 0;
  int32_t p = count - 1;
  for (int32_t i = 0; i < count; p = i, ++i) {
    const float dyC = ys[i] - py;
    const float dxC = xs[i] - px;
    const float dyP = ys[p] - py;
    const float dxP = xs[p] - px;
    const bool crosses = oppositeSides(dyP, dyC) || (dyP == 0.0f && oppositeSides(offLineDy, dyC));
    if (crosses) winding += dyP * dxC < dxP * dyC ? 1 : -1;
    if (dyP != 0.0f) offLineDy = dyP;
  }
  return winding != 0;
}

}  // namespace quillora
