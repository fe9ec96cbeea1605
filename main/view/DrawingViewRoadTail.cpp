// The road's provisional tail: drawn on the screen layer alone, so the layers, the live
// strokes and whatever they store stay as they were.
#include <algorithm>

#include "main/view/DrawingViewRoad.h"
#include "main/view/ProvisionalTail.h"

namespace main {
namespace view {

using quillora::IRect;
using quillora::stroke::Stroke;

void DrawingViewRoad::recomposeIn(const IRect& box) {
  if (!composite_ || !pageLayer_ || box.isEmpty()) return;
  const IRect clipped(std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, pageLayer_->width()),
                      std::min(box.bottom, pageLayer_->height()));
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
  quillora::bitmap::wBitmap::copy(composite_.get(), pageLeft_ + clipped.left, pageTop_ + clipped.top,
                                  clipped.right - clipped.left, clipped.bottom - clipped.top, pageLayer_.get(),
                                  clipped.left, clipped.top);
  Stroke* live[] = {toolStroke_.get(), disposer_.eraserStroke(), disposer_.selectStroke()};
  for (Stroke* s : live) {
    if (!s) continue;
    IRect area = clipped;
    s->draw(composite_.get(), Stroke::kInkLayer, archive_.get(), area, pageLeft_, pageTop_);
  }
}

IRect DrawingViewRoad::redrawTail() {
  IRect box = tailBox_;
  tailBox_ = IRect::empty();
  recomposeIn(box);
  Stroke::InkTail tail;
  if (tailLive_ && toolStroke_ && composite_ && toolStroke_->inkTail(tailId_, &tail)) {
    // The input and the stroke's points are client pixels, as the screen layer is; the
    // boxes here are the page layer's, and the tail stays on the page, which alone is
    // composed again.
    const IRect page(pageLeft_, pageTop_, pageLeft_ + (pageLayer_ ? pageLayer_->width() : 0),
                     pageTop_ + (pageLayer_ ? pageLayer_->height() : 0));
    const IRect drawn = drawProvisionalTail(composite_.get(), page, tail, tailX_, tailY_);
    if (!drawn.isEmpty()) {
      tailBox_ = IRect(drawn.left - pageLeft_, drawn.top - pageTop_, drawn.right - pageLeft_, drawn.bottom - pageTop_);
      box.unite(tailBox_);
    }
  }
  return box;
}

void DrawingViewRoad::showTail(uint32_t id, float x, float y) {
  if (!toolStroke_ || !composite_) return;
  if (probe_) probe_->updateStarted();
  tailLive_ = true;
  tailId_ = id;
  tailX_ = x;
  tailY_ = y;
  const IRect box = redrawTail();
  if (box.isEmpty()) return;
  paintWindow(RECT{pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom});
}

void DrawingViewRoad::hideTail() {
  tailLive_ = false;
  const IRect box = redrawTail();
  if (box.isEmpty()) return;
  paintWindow(RECT{pageLeft_ + box.left, pageTop_ + box.top, pageLeft_ + box.right, pageTop_ + box.bottom});
}

}  // namespace view
}  // namespace main
