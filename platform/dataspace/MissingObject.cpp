/*
 * Carries an id through page operations without content: erase hands back the same object, while
 * Draw reports an empty area and returns 1.
 */
#include "platform/dataspace/MissingObject.h"

namespace quillora {
namespace dataspace {

MissingObject::MissingObject(int64_t id) : QuilloraObject(0, 0) { setId(id); }

Ptr<document::QuilloraObject> MissingObject::erase(const CArray<document::QuilloraWidthPoint>&, const Matrix23&,
                                                   bitmap::wBitmap8*) {
  return this;
}

int MissingObject::Draw(bitmap::wSingleBufferBitmap*, int, const Matrix23&, IRect& area, bitmap::BitmapCache*) {
  area = IRect::empty();
  return 1;
}

}  // namespace dataspace
}  // namespace quillora
