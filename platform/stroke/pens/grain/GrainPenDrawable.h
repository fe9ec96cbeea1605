// The renderer base of the grainy pens (chalk, crayon): points that carry their own width
// and opacity, drawn into the coverage as discs and capsules that are solid over part of
// their radius and soft outside it, and the coverage mixed into the view through the
// pen's grain texture by the pen's own rule (Draw). The grey silhouette is drawn plain.
//
// The chalk's shapes are solid to half their radius, the crayon's capsules to five
// sixths and its run-start discs to a sixth: a shape of radius r has the soft part
// q = r / softDivisor.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/pens/grain/GrainTexture.h"
#include "platform/stroke/engine/PenDrawable.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

// The ink a grain rule mixes in: the colour's bytes and its opaque form.
struct GrainInk {
  uint32_t red;
  uint32_t green;
  uint32_t blue;
  uint32_t opaque;  // 0xFF000000 | red << 16 | green << 8 | blue
};

class GrainPenDrawable : public PenDrawable {
 public:
  using Point = document::QuilloraWidthOpacityPoint;

  // Renders points [first, first + count) (to the end for count < 0 or a range past it)
  // into the coverage; clip comes in as the clip and goes out as the box drawn (empty
  // for nothing). A run starts with a disc, each later point adds the capsule from the
  // previous one; a point that repeats the previous one in place, radius and opacity
  // adds nothing. Below opacity 255 the shapes ink at that opacity, their rim falling
  // to 0. The grey silhouette renders every shape solid to its radius, without opacity.
  virtual void renderPoints(const CArray<Point>& points, int first, int count, IRect& clip);

  GrainTexture& grain() const { return texture_; }
  float softDivisor() const { return softDivisor_; }

 protected:
  // texture must live as long as the process (the pens' textures do).
  GrainPenDrawable(uint32_t colour, float edgeWidth, Ptr<wCalcBitmap8> coverage, const Matrix23& pageToView,
                   float softDivisor, GrainTexture& texture);

  // The grey silhouette's rendering.
  void renderPlain(const CArray<Point>& points, int first, int count, IRect& clip);

  // Composites area of the coverage onto a 32-bit target at (area.left + dx, area.top +
  // dy) with mix(target pixel, coverage, grain, ink) for every pixel of non-zero
  // coverage; the grain is fixed to the coverage's pixel grid. Other depths: nothing.
  template <class Mix>
  void drawWith(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy, Mix mix);

  GrainInk ink() const {
    const uint32_t r = static_cast<uint32_t>(red()), g = static_cast<uint32_t>(green()),
                   b = static_cast<uint32_t>(blue());
    return GrainInk{r, g, b, 0xFF000000u | r << 16 | g << 8 | b};
  }

 private:
  float softDivisor_;
  GrainTexture& texture_;  // not owned; lives as long as the process
};

template <class Mix>
void GrainPenDrawable::drawWith(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy, Mix mix) {
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  class Merger : public bitmap::wBitmap::Merger {
   public:
    Merger(const uint8_t* grain, const GrainInk& ink, Mix& mix) : grain_(grain), ink_(ink), mix_(mix) {}
    void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int x,
                    int y) override {
      uint32_t* d = reinterpret_cast<uint32_t*>(dstData) + dstOffset;
      const uint8_t* c = srcData + srcOffset;
      const uint8_t* row = grain_ + (y & (GrainSource::kSide - 1)) * GrainSource::kSide;
      for (int i = 0; i < count; ++i) {
        if (c[i] == 0) continue;
        d[i] = mix_(d[i], c[i], row[(x + i) & (GrainSource::kSide - 1)], ink_);
      }
    }

   private:
    const uint8_t* grain_;
    GrainInk ink_;
    Mix& mix_;
  };
  Merger merger(texture_.tile(), ink(), mix);
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

}  // namespace stroke
}  // namespace quillora
