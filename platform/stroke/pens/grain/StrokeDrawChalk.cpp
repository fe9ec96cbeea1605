#include "platform/stroke/pens/grain/StrokeDrawChalk.h"

#include <algorithm>
#include <utility>

#include "platform/RecordKind.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {
namespace {

// min(limit, trunc(v)) for v >= 0; 0 for anything else (a NaN size among them).
int clampedTrunc(float v, int limit) {
  if (!(v > 0.0f)) return 0;
  return v >= static_cast<float>(limit) ? limit : static_cast<int>(v);
}

}  // namespace

const GrainPenObject::Kind StrokeDrawChalk::MyObject::kKind =
    GrainPenObject::recordOf(recordkind::kChalk, &kChalkTexts, kCategory, "StrokeDrawChalk");

StrokeDrawChalk::StrokeDrawChalk(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay,
                                 Ptr<LineInfo> lineInfo, const Matrix23& pageToView)
    : GrainPenStroke(worker, width, height, releaseDelay, std::move(lineInfo), kCategory) {
  setDrawable(new Drawable(colour(), PenDrawable::kColourEdge, getCalcBitmap(worker, width, height), pageToView));
}

GrainPenStroke::SizeRule StrokeDrawChalk::sizeRule(float size) const {
  return SizeRule{1.0f, size <= 0.0f ? -1.5f * size : size};
}

uint8_t StrokeDrawChalk::rampOpacity(float strength) const {
  return static_cast<uint8_t>(clampedTrunc(255.0f * strength, 255));
}

bool StrokeDrawChalk::agePoint(Point& p, uint32_t age, float strength) const {
  if (age > kAgeMs) return false;
  const int gained = static_cast<int>(age * 253 / kAgeMs);
  p.opacity = static_cast<uint8_t>(std::min(255, clampedTrunc(strength * static_cast<float>(gained), 253) + 2));
  return true;
}

Ptr<DrawableStroke> StrokeDrawChalk::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                              int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, width, height, pageToView);
  return createDrawable(cache, colour(), width, height, pageToView);
}

}  // namespace stroke
}  // namespace quillora
