// The normal pen's stored object: its record, its renderers for page drawing.
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {

// Filled by the record reader through two callbacks. The first sets the width and the colour; the
// second needs the width already set, because the half-width is the reach of the points' regions.
StrokeDrawNormal::MyObject::MyObject(const Bytes& data) : PenObject(0, 0), colour_(0), width_(0.0f) {
  id_ = kRecord.readWith(
      data, flags_, erasePath_,
      [this](BytesReader& r) {
        width_ = r.readFloat();
        colour_ = r.readUInt32();
      },
      [this](BytesReader& r, int32_t count) { readPointsSameHalf(r, count, width_ * 0.5f); });
}

Bytes StrokeDrawNormal::MyObject::toBin() const {
  return kRecord.write(id_, owner_, flags_, erasePath_, points_, [this](BytesWriter& w, int32_t at) {
    // Must mirror the reading order above: width first, colour four bytes after it.
    w.putFloat(at, width_);
    w.putInt32(at + 4, static_cast<int32_t>(colour_));
  });
}

Ptr<DrawableStroke> StrokeDrawNormal::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                               int height, const Matrix23& pageToView) const {
  // The silhouette takes no colour, so colour_ is left out on this path.
  if (grey) return createDrawableGray(cache, width_, width, height, pageToView);
  return createDrawable(cache, width_, colour_, width, height, pageToView);
}

// The cast is unchecked, so the renderer has to be one that createRenderer gave. The clip goes in
// and comes back as the box drawn.
void StrokeDrawNormal::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  StrokeDrawNormal::renderPoints(first, count, static_cast<Drawable*>(renderer), points_, clip);
}

}  // namespace stroke
}  // namespace quillora
