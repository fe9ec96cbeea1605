/*
 * Lays the lasso's dots into a coverage bitmap and shows the selection as an image moved by a
 * transform. Dots are kept twice, as a list in the stroke and as pixels in the coverage, and
 * renderMutex guards both. A gesture only stores its newest step; the next composite that has a
 * target turns it into the pending and display transforms, then redraws the image if it is marked
 * dirty. A redraw takes the pending transform into the image and sets the display transform back
 * to the identity, so later steps build on that state.
 */
#include "platform/stroke/tools/select/StrokeSelectDrawable.h"

#include <algorithm>
#include <cmath>

#include "platform/stroke/tools/select/SelectPaint.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

namespace {

// The result applies first, then second: a shift by -10 followed by a scaling by 2 takes 10 to 0,
// while the reverse order would leave it at 10.
Matrix23 followedBy(const Matrix23& first, const Matrix23& second) {
  Matrix23 out;
  return Matrix23::multiply(out, first, second);
}

Matrix23 inverseOf(const Matrix23& m) {
  Matrix23 out;
  return m.invert(out);
}

}  // namespace

StrokeSelect::Drawable::Drawable(const Matrix23& pageToView, Ptr<wCalcBitmap8> coverage, StrokeSelect* stroke)
    : pageToView_(pageToView), coverage_(std::move(coverage)), stroke_(stroke) {
  pageToView_.invert(viewToPage_);
  // Without a coverage there is no image either, yet the dot list and the transforms are still
  // kept up.
  if (coverage_) {
    coverage_->Clear();
    // The dots are drawn with primitives the coverage does not record.
    coverage_->FillRect(0, 0, coverage_->width(), coverage_->height(), 0);
    layer_ = bitmap::wBitmap16::create(coverage_->width(), coverage_->height());
  }
}

StrokeSelect::Drawable::~Drawable() = default;

IRect StrokeSelect::Drawable::drawDot(const PointF& n) {
  if (!coverage_) return IRect::empty();
  // The circle call narrows this box to what it drew, so a dot wholly outside the bitmap ends in
  // the empty box.
  IRect clip = IRect::unbounded();
  coverage_->FillGradationalCircle(n.x, n.y, 0.0f, kDotRadius, &clip);
  if (clip.right <= clip.left || clip.bottom <= clip.top) return IRect::empty();
  return clip;
}

// lastDot stops at the last dot laid, not at target, so the rest of the distance carries over to
// the next point. From 10 to 55 with spacing 20, r is 45: dots fall at 30 and 50, and 5 is left
// over. The loop needs r >= d, so the division never meets a zero r.
void StrokeSelect::Drawable::walkDots(IdArrayQuilloraPoint& record, const PointF& target, IRect& box) {
  const float d = stroke_->dotSpacing_;
  float r = std::hypot(target.x - record.lastDot.x, target.y - record.lastDot.y);
  while (r >= d) {
    const PointF n{record.lastDot.x + d * (target.x - record.lastDot.x) / r,
                   record.lastDot.y + d * (target.y - record.lastDot.y) / r};
    {
      os::MutexLock lock(stroke_->renderMutex());
      stroke_->dots_.push_back(IdSelPoint{record.id, n.x, n.y});
    }
    box.unite(drawDot(n));
    record.lastDot = n;
    r -= d;
  }
}

IRect StrokeSelect::Drawable::addLassoDots(IdArrayQuilloraPoint& record, const document::QuilloraPoint& p) {
  const PointF v = pageToView_.map(p.x, p.y);
  if (record.noDotYet) {
    record.lastDot = record.startDot = v;
    record.noDotYet = 0;
    {
      os::MutexLock lock(stroke_->renderMutex());
      stroke_->dots_.push_back(IdSelPoint{record.id, v.x, v.y});
    }
    return drawDot(v);
  }
  IRect box;
  // The closing walk below starts where this one stops: with dots at 10, 30 and 50 and a last
  // point at 60, nothing is added here, then 30 and 10 are laid on the way back.
  walkDots(record, v, box);
  // The last point closes the lasso back to where it began.
  if (p.flag != 0) walkDots(record, record.startDot, box);
  const float d = stroke_->dotSpacing_;
  const float ex = v.x - record.startDot.x, ey = v.y - record.startDot.y;
  // Measured straight from the first dot, not along the path, and never taken back when the finger
  // returns. A move of (12, 16) gives 144 + 256 = 400 and just reaches 20 squared.
  if (!record.movedAway && ex * ex + ey * ey >= d * d) record.movedAway = 1;
  return box;
}

IRect StrokeSelect::Drawable::eraseLassoDots(uint8_t id) {
  // The worker thread draws dots into the coverage under the same lock.
  os::MutexLock lock(stroke_->renderMutex());
  IRect box;
  {
    std::vector<IdSelPoint>& dots = stroke_->dots_;
    // Runs backwards so that an erase shifts only entries already visited; the remaining dots keep
    // their drawing order.
    for (size_t i = dots.size(); i-- > 0;) {
      if (dots[i].id != id) continue;
      const float x = dots[i].x, y = dots[i].y;
      // Right and bottom are exclusive, hence the + 1: a dot at x 42 with radius 5 covers 37 up to
      // 48.
      box.unite(IRect(static_cast<int32_t>(std::ceil(x - kDotRadius)), static_cast<int32_t>(std::ceil(y - kDotRadius)),
                      static_cast<int32_t>(std::ceil(x + kDotRadius)) + 1,
                      static_cast<int32_t>(std::ceil(y + kDotRadius)) + 1));
      dots.erase(dots.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  if (!(box.left < box.right && box.top < box.bottom) || !coverage_) return IRect::empty();
  const IRect clamped(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, coverage_->width()),
                      std::min(box.bottom, coverage_->height()));
  if (clamped.right <= clamped.left || clamped.bottom <= clamped.top) return IRect::empty();
  coverage_->FillRect(clamped.left, clamped.top, clamped.right - clamped.left, clamped.bottom - clamped.top, 0);
  return clamped;
}

IRect StrokeSelect::Drawable::boxOf(const Matrix23& m, const IRect& bounds) const {
  const float l = static_cast<float>(bounds.left), t = static_cast<float>(bounds.top);
  const float r = static_cast<float>(bounds.right), b = static_cast<float>(bounds.bottom);
  // All four corners are mapped because a general matrix can turn the box, and then two opposite
  // corners would not span it.
  const PointF corners[4] = {m.map(l, t), m.map(l, b), m.map(r, t), m.map(r, b)};
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const PointF& c : corners) {
    minX = std::min(minX, c.x);
    maxX = std::max(maxX, c.x);
    minY = std::min(minY, c.y);
    maxY = std::max(maxY, c.y);
  }
  // Clamped as floats first: a far-off or undefined corner never overflows the conversion.
  const float width = static_cast<float>(stroke_->width()), height = static_cast<float>(stroke_->height());
  const auto clampTo = [](float v, float high) { return v > 0.0f ? (v < high ? v : high) : 0.0f; };
  return IRect(static_cast<int32_t>(clampTo(std::floor(minX), width)),
               static_cast<int32_t>(clampTo(std::floor(minY), height)),
               static_cast<int32_t>(clampTo(std::floor(maxX) + 1.0f, width)),
               static_cast<int32_t>(clampTo(std::floor(maxY) + 1.0f, height)));
}

// Follows the last composite: a gesture step still waiting is not included.
IRect StrokeSelect::Drawable::selectionFrameBox() {
  Matrix23 display;
  IRect bounds;
  {
    os::EventLockGuard locked(lock_);
    display = displayTransform_;
    bounds = selectionBounds_;
  }
  if (bounds.isEmpty()) return IRect::empty();
  return boxOf(display, bounds);
}

// These are the bounds as the image was drawn; displayTransform_ has not been applied to them.
IRect StrokeSelect::Drawable::selectionBounds() {
  os::EventLockGuard locked(lock_);
  return selectionBounds_;
}

// Leaves out a step set since the last composite, which is still in nextTransform_.
Matrix23 StrokeSelect::Drawable::pendingTransform() {
  os::EventLockGuard locked(lock_);
  return pendingTransform_;
}

void StrokeSelect::Drawable::resetTransforms(bool clearBounds) {
  os::EventLockGuard locked(lock_);
  // Dropping the waiting step matters as much as the resets: the next composite would otherwise
  // bring the old gesture back. nextTransform_ can stay stale because it is read only while this
  // flag is set.
  nextPending_ = false;
  layerTransform_ = pendingTransform_ = displayTransform_ = displayInverse_ = Matrix23();
  if (clearBounds) selectionBounds_ = IRect::empty();
}

IRect StrokeSelect::Drawable::setGestureTransform(float dx, float dy, float pivotX, float pivotY, float scale) {
  const Matrix23 toPivot(1, 0, 0, 1, -pivotX, -pivotY);
  const Matrix23 scaling(scale, 0, 0, scale, 0, 0);
  const Matrix23 back(1, 0, 0, 1, pivotX + dx, pivotY + dy);
  const Matrix23 g = followedBy(followedBy(toPivot, scaling), back);
  IRect bounds;
  {
    os::EventLockGuard locked(lock_);
    // Built on layerTransform_, not on the previous step, so each call replaces the one before:
    // shifts of 3 and then 5 show 5, not 8. The arguments must therefore count from the state the
    // image was drawn in. With pivot (10, 10), scale 2 and dx 3, the point (0, 0) goes to (-7,
    // -10) and the pivot to (13, 10).
    nextTransform_ = followedBy(layerTransform_, g);
    nextPending_ = true;
    bounds = selectionBounds_;
  }
  if (bounds.isEmpty()) return IRect::empty();
  // The image is in view pixels and g in page units: the place where the composite will
  // show it is the image mapped to the page, moved by g, and mapped back to the view.
  return boxOf(followedBy(followedBy(viewToPage_, g), pageToView_), bounds);
}

void StrokeSelect::Drawable::drawSelectionLayer(document::QuilloraArchive* archive) {
  if (!layer_) return;
  layer_->Clear();
  Matrix23 pending;
  {
    os::EventLockGuard locked(lock_);
    // The latest gesture step too: the image is drawn where the selection is shown.
    if (nextPending_) {
      pendingTransform_ = nextTransform_;
      nextPending_ = false;
    }
    layerTransform_ = pendingTransform_;
    displayTransform_ = displayInverse_ = Matrix23();
    pending = pendingTransform_;
  }
  Ptr<document::QuilloraPage> page = archive ? archive->getEditPage(false) : nullptr;
  const int owner = stroke_->owner();
  // Stays empty when there is no page or no selection, which also makes the frame and gesture
  // boxes empty.
  IRect bounds;
  if (page && page->hasSelection(owner)) {
    bounds = IRect::unbounded();
    if (owner > 0)
      page->Draw(layer_.get(), owner, document::QuilloraPage::kDrawAll, 0, followedBy(pending, pageToView_), bounds,
                 nullptr);
  }
  os::EventLockGuard locked(lock_);
  selectionBounds_ = bounds;
}

void StrokeSelect::Drawable::drawSelection(bitmap::wSingleBufferBitmap* target, document::QuilloraArchive* archive,
                                           const IRect& area, int dx, int dy) {
  // Returning before the waiting step is taken up leaves it for the next composite that has a
  // target.
  if (!target) return;
  Matrix23 inverse;
  {
    os::EventLockGuard locked(lock_);
    if (nextPending_) {
      pendingTransform_ = nextTransform_;
      // Undoes the way the image was drawn, view to page and back through layerTransform_, then
      // applies the new pending transform and returns to the view. As that is layerTransform_
      // followed by the gesture, an invertible layerTransform_ cancels and only the gesture moves
      // the image.
      displayTransform_ =
          followedBy(followedBy(followedBy(viewToPage_, inverseOf(layerTransform_)), pendingTransform_), pageToView_);
      displayTransform_.invert(displayInverse_);
      nextPending_ = false;
    }
    inverse = displayInverse_;
  }
  if (layerDirty_) {
    layerDirty_ = 0;
    drawSelectionLayer(archive);
    os::EventLockGuard locked(lock_);
    // The redraw has set the display transform to the identity; the inverse read earlier would
    // move the new image a second time.
    inverse = displayInverse_;
  }
  if (!layer_) return;
  const SelectPaint::Mode mode =
      stroke_->selectionState() == kPinnedSelected ? SelectPaint::kPinned : SelectPaint::kOrdinary;
  SelectPaint::drawSelection(target, area, dx, dy, *layer_, inverse, mode, SelectPaint::phaseAt(stroke_->now()));
}

void StrokeSelect::Drawable::DrawCursor(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) {
  if (!target) return;
  {
    // The worker thread draws dots into the coverage under the same lock.
    os::MutexLock lock(stroke_->renderMutex());
    // The list only decides whether to draw; the pixels come from the coverage.
    if (!stroke_->dots_.empty()) SelectPaint::drawDots(target, area, dx, dy, coverage_.get());
  }
  area = IRect::empty();
}

}  // namespace stroke
}  // namespace quillora
