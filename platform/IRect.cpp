/*
 * Widens a rectangle in place, each side compared alone, so kEmptyLow and kEmptyHigh yield to real
 * coordinates.
 */
#include "platform/IRect.h"

namespace quillora {

void IRect::unite(const IRect& other) { uniteBounds(other.left, other.top, other.right, other.bottom); }

void IRect::uniteBounds(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (l < left) left = l;
  if (t < top) top = t;
  if (r > right) right = r;
  if (b > bottom) bottom = b;
}

}  // namespace quillora
