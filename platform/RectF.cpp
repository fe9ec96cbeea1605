/*
 * Widens a rectangle in place, moving only sides the input exceeds.
 */
#include "platform/RectF.h"

namespace quillora {

void RectF::unite(float l, float t, float r, float b) {
  if (l < left) left = l;
  if (t < top) top = t;
  if (r > right) right = r;
  if (b > bottom) bottom = b;
}

}  // namespace quillora
