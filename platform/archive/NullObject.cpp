/*
 * Fills an object's place until the real one arrives: the eraser leaves it alone, and drawing
 * stops at it until it is given up.
 */
#include "platform/archive/NullObject.h"

#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace document {

// The id is set in the body, as the base constructor is given only flags and owner.
NullObject::NullObject(int64_t id) : QuilloraObject(kFlagsPlaceholder, 0) { id_ = id; }

bool NullObject::is(const QuilloraObject* object) { return dynamic_cast<const NullObject*>(object) != nullptr; }

Ptr<QuilloraObject> NullObject::erase(const CArray<QuilloraWidthPoint>&, const Matrix23&, bitmap::wBitmap8*) {
  return this;
}

Ptr<QuilloraResource> NullObject::getResource(int64_t, int) { return nullptr; }

int NullObject::Draw(bitmap::wSingleBufferBitmap*, int, const Matrix23&, IRect& area, bitmap::BitmapCache*) {
  if (!givenUp_) return 0;
  area = IRect::empty();
  return 1;
}

}  // namespace document
}  // namespace quillora
