#include "platform/stroke/StrokeEraser.h"

#include <algorithm>

namespace quillora {
namespace stroke {
namespace {

// Whether the box [left, right] x [top, bottom] meets the clip.
bool meets(const IRect& clip, float left, float top, float right, float bottom) {
  return static_cast<float>(clip.left) <= right && left < static_cast<float>(clip.right) &&
         static_cast<float>(clip.top) <= bottom && top < static_cast<float>(clip.bottom);
}

}  // namespace

void StrokeEraser::eraseFootprint(const Matrix23& pageToView, const CArray<document::QuilloraWidthPoint>& path,
                                  float scale, float edge, bitmap::wBitmap* target, const IRect& clip) {
  if (!target) return;
  PointF previous = {0.0f, 0.0f};
  float previousRadius = 0.0f;
  float previousReach = 0.0f;
  bool runEnded = true;
  for (const document::QuilloraWidthPoint& point : path) {
    const PointF p = pageToView.map(point.x, point.y);
    const float r = point.width * scale * 0.5f;
    // How far the footprint reaches from its centre: the radius and the soft rim.
    const float reach = std::max(r + edge, 0.0f);
    if (runEnded) {
      if (meets(clip, p.x - reach, p.y - reach, p.x + reach, p.y + reach)) target->EraseCircle(p.x, p.y, r, edge);
    } else if (meets(clip, std::min(previous.x - previousReach, p.x - reach),
                     std::min(previous.y - previousReach, p.y - reach),
                     std::max(previous.x + previousReach, p.x + reach),
                     std::max(previous.y + previousReach, p.y + reach))) {
      target->EraseLineTo(previous.x, previous.y, previousRadius, p.x, p.y, r, edge);
    }
    previous = p;
    previousRadius = r;
    previousReach = reach;
    runEnded = point.flag != 0;
  }
}

}  // namespace stroke
}  // namespace quillora
