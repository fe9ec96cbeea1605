// The marker's stored object: its record, its renderers for page drawing.
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

namespace quillora {
namespace stroke {

// The base starts with zero values because id, flags, points and colour all come from the record.
// Regions are not stored, so they are rebuilt here, after the points are read, with each point
// going through halfWidthOf and pointAdded.
StrokeDrawMarkerPen::MyObject::MyObject(const Bytes& data) : PenObject(0, 0), colour_(0) {
  id_ = kRecord.read(data, flags_, erasePath_, points_, [this](BytesReader& r) { colour_ = r.readUInt32(); });
  using Point = document::QuilloraWidthPoint;
  regionsOfReadPoints([this](const Point& p) { return MyObject::halfWidthOf(p); },
                      [this](const Point& p) { MyObject::pointAdded(p); });
}

Bytes StrokeDrawMarkerPen::MyObject::toBin() const {
  return kRecord.write(id_, owner_, flags_, erasePath_, points_, [this](BytesWriter& w, int32_t at) {
    // The record writer hands over the colour's position, and the cast keeps all 32 bits, alpha
    // included.
    w.putInt32(at, static_cast<int32_t>(colour_));
  });
}

Ptr<DrawableStroke> StrokeDrawMarkerPen::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                                  int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, width, height, pageToView);
  return createDrawable(cache, colour_, width, height, pageToView);
}

void StrokeDrawMarkerPen::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  // The cast is unchecked, so the renderer must be a marker Drawable. Note that renderPoints takes
  // count before first.
  StrokeDrawMarkerPen::renderPoints(count, first, static_cast<Drawable*>(renderer), points_, clip);
}

}  // namespace stroke
}  // namespace quillora
