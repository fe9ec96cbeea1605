// The footprint of an eraser path: the one place that clears an eraser path from a
// bitmap, shared by the eraser's live drawing, every pen's drawable (so that ink drawn
// later under an erased area stays erased) and the page objects' erase operations.
#pragma once

#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/PointF.h"
#include "platform/bitmap/wBitmap.h"

namespace quillora {
namespace bitmap {

// Clears one path point after another. Each point is in page coordinates with its own
// eraser width; a point whose run ended before it clears a disc, the others the band from
// the previous point. pageToView maps the page to target pixels and scale is the view's
// pixels per page unit, so a point clears a disc of radius width * scale * 0.5 with a
// soft rim of width edge. Shapes that miss clip (in target pixels; an unbounded box clears
// everywhere) are skipped; the others are erased whole. target is any bitmap of the
// family: a coverage mask, or the 32-bit scratch in which a picture is drawn; nothing is
// done without one.
class EraserFootprint {
 public:
  EraserFootprint(const Matrix23& pageToView, float scale, float edge, wBitmap* target, const IRect& clip)
      : pageToView_(pageToView), scale_(scale), edge_(edge), target_(target), clip_(clip) {}

  // endsRun: the point's flag is non-zero, so the next point starts a new run.
  void add(float x, float y, float width, bool endsRun);

 private:
  Matrix23 pageToView_;
  float scale_;
  float edge_;
  wBitmap* target_;  // not owned
  IRect clip_;
  PointF previous_ = {0.0f, 0.0f};
  float previousRadius_ = 0.0f;
  float previousReach_ = 0.0f;
  bool runEnded_ = true;
};

// The footprint of a whole path: any sequence of points with flag, x, y and width.
template <class Path>
void eraseFootprint(const Matrix23& pageToView, const Path& path, float scale, float edge, wBitmap* target,
                    const IRect& clip) {
  if (!target) return;
  EraserFootprint footprint(pageToView, scale, edge, target, clip);
  for (const auto& p : path) footprint.add(p.x, p.y, p.width, p.flag != 0);
}

}  // namespace bitmap
}  // namespace quillora
