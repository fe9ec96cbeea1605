// The watercolour brush's stored object: its record, its renderers for page drawing.
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {

StrokeDrawWatercolorBrush::MyObject::MyObject(const Bytes& data)
    : PenObject(0, 0), colour_(0) {
  // The callback reads the colour, the one field this brush adds; read itself fills the flags,
  // erase path and points and returns the id.
  id_ = kRecord.read(data, flags_, erasePath_, points_, [this](BytesReader& r) {
    colour_ = r.readUInt32();
  });
  // The regions are derived from the points and their widths, so this has to follow the read.
  regionsOfReadPoints([this](const Point& p) { return MyObject::halfWidthOf(p); });
}

Bytes StrokeDrawWatercolorBrush::MyObject::toBin() const {
  return kRecord.write(id_, owner_, flags_, erasePath_, points_, [this](BytesWriter& w, int32_t at) {
    // The cast keeps all 32 bits, so the constructor's readUInt32 gets the same colour back.
    w.putInt32(at, static_cast<int32_t>(colour_));
  });
}

Ptr<DrawableStroke> StrokeDrawWatercolorBrush::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                                   int height, const Matrix23& pageToView) const {
  // The grey renderer takes no colour, so colour_ plays no part in it.
  if (grey) return createDrawableGray(cache, width, height, pageToView);
  return createDrawable(cache, colour_, width, height, pageToView);
}

void StrokeDrawWatercolorBrush::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  // The cast is unchecked: renderer has to be one of this brush's own, as createRenderer hands
  // out.
  static_cast<Drawable*>(renderer)->renderPoints(points_, first, count, clip);
}

}  // namespace stroke
}  // namespace quillora
