// The marker's renderers: renderPoints with a radius per point into the coverage, and the
// composite that takes the coverage as the only alpha.
#include <algorithm>
#include <utility>

#include "platform/PointF.h"
#include "platform/bitmap/wBitmap.h"
#include "platform/stroke/engine/CoverageInkMerger.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {

void StrokeDrawMarkerPen::Drawable::Draw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy) {
  if (!target || target->bitsPerPixel() != 32 || !coverage() || area.isEmpty()) return;
  CoverageInkMerger merger(red(), green(), blue());
  // The area is in coverage pixels and only the target side is shifted: with dx 2 and dy 1,
  // coverage pixel (1, 1) lands on target pixel (3, 2).
  bitmap::wBitmap::merge(target, area.left + dx, area.top + dy, area.right - area.left, area.bottom - area.top,
                         coverage(), area.left, area.top, merger);
}

Ptr<StrokeDrawMarkerPen::Drawable> StrokeDrawMarkerPen::createDrawable(StrokeBitmapCache* cache, uint32_t colour,
                                                                       int bitmapWidth, int bitmapHeight,
                                                                       const Matrix23& pageToView) {
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new Drawable(colour, PenDrawable::kColourEdge, std::move(coverage), pageToView);
}

Ptr<StrokeDrawMarkerPen::DrawableGray> StrokeDrawMarkerPen::createDrawableGray(StrokeBitmapCache* cache,
                                                                               int bitmapWidth, int bitmapHeight,
                                                                               const Matrix23& pageToView) {
  // Both factories ask the same cache, so at equal sizes the colour and grey renderers share one
  // bitmap. Making the second wipes what the first has drawn; finish with one before creating the
  // other.
  Ptr<wCalcBitmap8> coverage = getCalcBitmap(cache, bitmapWidth, bitmapHeight);
  if (!coverage) return nullptr;
  return new DrawableGray(std::move(coverage), pageToView);
}

void StrokeDrawMarkerPen::renderPoints(int count, int first, Drawable* drawable,
                                       const CArray<document::QuilloraWidthPoint>& points, IRect& clip) {
  // clip is both input and result, so the incoming clip is saved before the box is emptied. A
  // missing renderer or coverage therefore reports an empty box.
  const IRect bounds = clip;
  clip = IRect::empty();
  wCalcBitmap8* coverage = drawable ? drawable->coverage() : nullptr;
  if (!coverage) return;
  first = std::max(first, 0);
  // Comparing count with what remains avoids overflow in first + count. With 3 points, first 1 and
  // count 1 give end 2; a first beyond the last point leaves the loop nothing to do.
  const int end = count < 0 || count > points.GetSize() - first ? points.GetSize() : first + count;
  const Matrix23& m = drawable->mapping();
  const float scale = drawable->scale();
  const float edge = drawable->edgeWidth();
  const float left = static_cast<float>(bounds.left), right = static_cast<float>(bounds.right);
  const float top = static_cast<float>(bounds.top), bottom = static_cast<float>(bounds.bottom);

  bool runEnded = true;
  PointF previous{0.0f, 0.0f};
  float previousRadius = 0.0f;
  // The point before first is not drawn itself; it only supplies the start and radius of the first
  // piece. If it ended its run, or there is none, the first point starts with a disc.
  if (first >= 1 && first <= points.GetSize()) {
    const document::QuilloraWidthPoint& p = points[first - 1];
    runEnded = p.flag != 0;
    if (!runEnded) {
      previous = m.map(p.x, p.y);
      previousRadius = p.width * scale * 0.5f;
    }
  }
  for (int i = first; i < end; ++i) {
    const PointF p = m.map(points[i].x, points[i].y);
    const float r = points[i].width * scale * 0.5f;
    const float margin = r + edge;
    IRect drawn;
    if (runEnded) {
      // Left and top are inclusive, right and bottom exclusive. With radius 2, rim 1 and right 48,
      // a disc at x = 50 is drawn (47 < 48) and one at x = 51 is skipped.
      if (p.x + margin >= left && p.x - margin < right && p.y + margin >= top && p.y - margin < bottom) {
        coverage->DrawCircle1(drawn, p.x, p.y, r, edge, nullptr);
        clip.unite(drawn);
      }
    } else if (p == previous && r == previousRadius) {
      continue;
    } else {
      // Each end widened by its own radius and rim: a wide start must not be culled by
      // a narrow end's margin.
      const float before = previousRadius + edge;
      if (std::max(p.x + margin, previous.x + before) >= left && std::min(p.x - margin, previous.x - before) < right &&
          std::max(p.y + margin, previous.y + before) >= top && std::min(p.y - margin, previous.y - before) < bottom) {
        coverage->DrawLine(drawn, previous.x, previous.y, previousRadius, p.x, p.y, r, edge, nullptr);
        clip.unite(drawn);
      }
    }
    // This also runs for a shape skipped by the clip, so the next piece still starts from the
    // right point and radius.
    previous = p;
    previousRadius = r;
    runEnded = points[i].flag != 0;
  }
}

}  // namespace stroke
}  // namespace quillora
