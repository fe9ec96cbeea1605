#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

#include <algorithm>
#include <utility>

#include "platform/RecordKind.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

}  // namespace

const GrainPenObject::Kind StrokeDrawCrayon::MyObject::kKind =
    GrainPenObject::recordOf(recordkind::kCrayon, &kCrayonTexts, kCategory, "StrokeDrawCrayon");

StrokeDrawCrayon::StrokeDrawCrayon(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                                 Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : GrainPenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  setDrawable(new Drawable(colour(), PenDrawable::kColourEdge, getCalcBitmap(worker, width, height), pageToView));
}

GrainPenStroke::SizeRule StrokeDrawCrayon::sizeRule(float size) const {
  // 0 - size: a size of 0 gives a width of +0, not -0.
  return SizeRule{size <= 0.0f ? std::min(0.0f - size, 2.0f) : 1.0f, size};
}

bool StrokeDrawCrayon::agePoint(Point& p, uint32_t age, float) const {
  if (p.opacity == 255) return false;
  p.opacity = static_cast<uint8_t>(age > kAgeMs ? 255 : age * 253 / kAgeMs + 2);
  return true;
}

Ptr<DrawableStroke> StrokeDrawCrayon::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                              int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, width, height, pageToView);
  return createDrawable(cache, colour(), width, height, pageToView);
}

}  // namespace stroke
}  // namespace quillora
