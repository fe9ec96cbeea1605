/*
 * Carries a grainy pen's record both ways through kind_, adding only the colour, through a
 * callback.
 */
#include "platform/stroke/pens/grain/GrainPenObject.h"

namespace quillora {
namespace stroke {

void GrainPenObject::read(const Bytes& data) {
  id_ = kind_->read(data, flags_, erasePath_, points_, [this](BytesReader& r) { colour_ = r.readUInt32(); });
  // Runs after kind_->read has filled points_, whose widths it needs.
  regionsOfReadPoints([this](const Point& p) { return GrainPenObject::halfWidthOf(p); });
}

Bytes GrainPenObject::toBin() const {
  return kind_->write(id_, owner_, flags_, erasePath_, points_,
                      [this](BytesWriter& w, int32_t at) { w.putInt32(at, static_cast<int32_t>(colour_)); });
}

}  // namespace stroke
}  // namespace quillora
