// Base of every pen's renderer over the coverage bitmap (its Drawable and DrawableGray):
// the scale of the page-to-view mapping, the width of the soft rim, the ink colour split
// into its bytes, the eraser footprint that every pen applies with them, and the grey
// silhouette that every pen's DrawableGray draws for the views' selection layer.
//
// A pen's Drawable derives from it, adds its width state (a radius, an alpha table, a
// texture) and implements Draw, which turns coverage into colour its own way. Its
// DrawableGray derives from the Drawable and draws with drawGray. Both are used under the
// owning stroke's render mutex (live) or on the UI thread (page objects, previews).
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/DrawableStroke.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class PenDrawable : public DrawableStroke {
 public:
  // The rim widths of the pens' colour and grey renderers, in coverage pixels.
  static constexpr float kColourEdge = 1.0f;
  static constexpr float kGrayEdge = 3.0f;

  // View pixels per page unit.
  float scale() const { return scale_; }
  float edgeWidth() const { return edgeWidth_; }
  uint32_t colour() const { return colour_; }
  int32_t red() const { return red_; }
  int32_t green() const { return green_; }
  int32_t blue() const { return blue_; }

  // The eraser's footprint with this renderer's mapping, scale and rim width.
  void eraseFootprint(const CArray<document::QuilloraWidthPoint>& path, const IRect& clip) override;

 protected:
  // Clears coverage (DrawableStroke) and splits colour.
  PenDrawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView);

  // The grey silhouette of area onto a 16-bit target at (area.left + dx, area.top + dy):
  // each pixel keeps in its high byte the strongest coverage drawn into it and 127 in its
  // low byte. Any other target depth draws nothing.
  void drawGray(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy);

 private:
  float scale_;
  float edgeWidth_;
  uint32_t colour_;
  int32_t red_;
  int32_t green_;
  int32_t blue_;
};

}  // namespace stroke
}  // namespace quillora
