/*
 * Computes the bounds through count and get alone, so an implementing class needs no bounds code
 * of its own.
 */
#include "platform/document/QuilloraObjects.h"

namespace quillora {
namespace document {

RectF& QuilloraObjects::getBounds(RectF& out) {
  out = RectF::empty();
  for (int i = count() - 1; i >= 0; --i) {
    Ptr<QuilloraObject> object = get(i);
    if (object) object->getBounds(-1, out);
  }
  return out;
}

}  // namespace document
}  // namespace quillora
