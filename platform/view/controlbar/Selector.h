// The width list of a pen or of the eraser: its rows drawn by the renderer of the pen it
// belongs to, handed in as a function. UI thread of the bar.
#pragma once

#include <functional>
#include <utility>

#include "platform/view/controlbar/PenPreview.h"
#include "platform/view/controlbar/WidthSelector1.h"

namespace quillora {
namespace view {
namespace controlbar {

class Selector : public WidthSelector1 {
 public:
  // One row: (line width, bitmap width, bitmap height, wave, row) -> the undrawn sample.
  using LineMaker = std::function<Ptr<stroke::DrawableStroke>(float, int32_t, int32_t, const preview::Wave&,
                                                              const IRect&)>;

  Selector(IPenWidthes* pen, float left, float width, float height, float zoom, uint32_t now, LineMaker maker)
      : WidthSelector1(pen, left, width, height, zoom, now), maker_(std::move(maker)) {}

  Ptr<stroke::DrawableStroke> newLineDrawable(float lineWidth, IPenWidthes*, int32_t bitmapWidth, int32_t bitmapHeight,
                                              float xScale, float centreX, float amplitude, float centreY,
                                              const IRect& rowRect) override {
    return maker_(lineWidth, bitmapWidth, bitmapHeight, preview::Wave{xScale, centreX, centreY, amplitude}, rowRect);
  }

 private:
  LineMaker maker_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
