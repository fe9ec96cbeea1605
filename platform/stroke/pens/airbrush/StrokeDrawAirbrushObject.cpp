// The airbrush's stored object: its record, its renderers for page drawing.
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"

namespace quillora {
namespace stroke {

StrokeDrawAirbrush::MyObject::MyObject(const Bytes& data) : PenObject(0, 0), colour_(0), width_(0.0f) {
  id_ = kRecord.readWith(
      data, flags_, erasePath_,
      [this](BytesReader& r) {
        colour_ = r.readUInt32();
        // Has to be read before the points, because the callback that reads them takes half of
        // this width.
        width_ = r.readFloat();
      },
      [this](BytesReader& r, int32_t count) { readPointsSameHalf(r, count, width_ * 0.5f); });
}

Bytes StrokeDrawAirbrush::MyObject::toBin() const {
  // The callback fills the pen's own part of the head at the offset it is given: 4 bytes of
  // colour, then 4 of width, in the order the reading constructor takes them.
  return kRecord.write(id_, owner_, flags_, erasePath_, points_, [this](BytesWriter& w, int32_t at) {
    w.putInt32(at, static_cast<int32_t>(colour_));
    w.putFloat(at + 4, width_);
  });
}

Ptr<DrawableStroke> StrokeDrawAirbrush::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                                 int height, const Matrix23& pageToView) const {
  // The silhouette takes no colour, only the width, so both renderers agree on the size of the
  // stroke.
  if (grey) return createDrawableGray(cache, width_, width, height, pageToView);
  return createDrawable(cache, width_, colour_, width, height, pageToView);
}

void StrokeDrawAirbrush::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  static_cast<Drawable*>(renderer)->renderPoints(points_, first, count, clip);
}

}  // namespace stroke
}  // namespace quillora
