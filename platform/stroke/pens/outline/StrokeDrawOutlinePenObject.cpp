// The outline pen's stored object: its record, its renderers for page drawing.
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"

namespace quillora {
namespace stroke {

// The reads must keep the order in which toBin lays the fields out: colour, second colour, band
// width, four bytes each.
StrokeDrawOutlinePen::MyObject::MyObject(const Bytes& data)
    : PenObject(0, 0), colour_(0), secondColour_(0), bandWidth_(0.0f) {
  id_ = kRecord.read(data, flags_, erasePath_, points_, [this](BytesReader& r) {
    colour_ = r.readUInt32();
    secondColour_ = r.readUInt32();
    bandWidth_ = r.readFloat();
  });
  // Must follow the read, since a point's reach includes the band: width 4 and band 1.5 reach 3.5.
  // The record holds no widest width, so pointAdded rebuilds it here.
  regionsOfReadPoints([this](const Point& p) { return MyObject::halfWidthOf(p); },
                      [this](const Point& p) { MyObject::pointAdded(p); });
}

Bytes StrokeDrawOutlinePen::MyObject::toBin() const {
  return kRecord.write(id_, owner_, flags_, erasePath_, points_, [this](BytesWriter& w, int32_t at) {
    w.putInt32(at, static_cast<int32_t>(colour_));
    w.putInt32(at + 4, static_cast<int32_t>(secondColour_));
    w.putFloat(at + 8, bandWidth_);
  });
}

// The grey renderer takes no colours but still needs the band, or the silhouette would cover the
// core only.
Ptr<DrawableStroke> StrokeDrawOutlinePen::MyObject::createRenderer(bitmap::BitmapCache* cache, bool grey, int width,
                                                                   int height, const Matrix23& pageToView) const {
  if (grey) return createDrawableGray(cache, bandWidth_, width, height, pageToView);
  return createDrawable(cache, colour_, secondColour_, bandWidth_, width, height, pageToView);
}

// The cast is unchecked: pass only a renderer that createRenderer made.
void StrokeDrawOutlinePen::MyObject::renderRun(DrawableStroke* renderer, int first, int count, IRect& clip) const {
  static_cast<Drawable*>(renderer)->renderPoints(points_, first, count, clip);
}

}  // namespace stroke
}  // namespace quillora
