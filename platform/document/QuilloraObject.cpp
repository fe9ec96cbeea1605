#include "platform/document/QuilloraObject.h"

#include "platform/HitTest.h"

namespace quillora {
namespace document {

QuilloraObject::QuilloraObject(const QuilloraObject& other)
    : JObject(), id_(0), flags_(other.flags_), owner_(other.owner_), erasePath_(other.erasePath_) {}

QuilloraObject::~QuilloraObject() = default;

bool QuilloraObject::isErasedAt(float x, float y) const {
  const int count = erasePath_.GetSize();
  // From the newest point back; a point whose flag is 0 reaches to the next one (its
  // width sets the segment's radius), a point that ends its run is a disc. The last
  // point always ends its run: a path still being built counts as closed, without
  // being changed (a tap must leave a stored object's record as it is).
  for (int i = count - 1; i >= 0; --i) {
    const QuilloraWidthPoint& p = erasePath_[i];
    const float h = p.width * 0.5f;
    if (p.flag != 0 || i == count - 1) {
      if (isPointInCircle(x, y, p.x, p.y, h)) return true;
    } else {
      const QuilloraWidthPoint& next = erasePath_[i + 1];
      if (isPointNearSegment(x, y, p.x, p.y, next.x, next.y, h)) return true;
    }
  }
  return false;
}

}  // namespace document
}  // namespace quillora
