#include "platform/bitmap/EraserFootprint.h"

#include <algorithm>

namespace quillora {
namespace bitmap {
namespace {

// Whether the box [left, right] x [top, bottom] meets the clip.
bool meets(const IRect& clip, float left, float top, float right, float bottom) {
  return static_cast<float>(clip.left) <= right && left < static_cast<float>(clip.right) &&
         static_cast<float>(clip.top) <= bottom && top < static_cast<float>(clip.bottom);
}

}  // namespace

void EraserFootprint::add(float x, float y, float width, bool endsRun) {
  if (!target_) return;
  const PointF p = pageToView_.map(x, y);
  const float r = width * scale_ * 0.5f;
  // How far the footprint reaches from its centre: the radius and the soft rim.
  const float reach = std::max(r + edge_, 0.0f);
  if (runEnded_) {
    if (meets(clip_, p.x - reach, p.y - reach, p.x + reach, p.y + reach)) target_->EraseCircle(p.x, p.y, r, edge_);
  } else if (meets(clip_, std::min(previous_.x - previousReach_, p.x - reach),
                   std::min(previous_.y - previousReach_, p.y - reach),
                   std::max(previous_.x + previousReach_, p.x + reach),
                   std::max(previous_.y + previousReach_, p.y + reach))) {
    target_->EraseLineTo(previous_.x, previous_.y, previousRadius_, p.x, p.y, r, edge_);
  }
  previous_ = p;
  previousRadius_ = r;
  previousReach_ = reach;
  runEnded_ = endsRun;
}

}  // namespace bitmap
}  // namespace quillora
