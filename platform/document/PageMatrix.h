// The mapping of a page onto a target rectangle: what views, thumbnails and the reader
// draw pages with.
#pragma once

#include "platform/Matrix23.h"

namespace quillora {
namespace document {

// Maps the page (0, 0)-(pageWidth, pageHeight) onto the rectangle (left, top)-(right,
// bottom), turned by degrees about the page's top-left corner. At 0, 90, 180 and 270
// degrees the page fills the rectangle (stretched: its aspect ratio is not kept); at 90
// its top-left corner lands on the rectangle's top-right corner. Other angles turn the
// page about the rectangle's top-left corner. A page of area 0 gives the identity.
// Single precision throughout, so every build gives the same bits.
Matrix23& makePageMatrix(int bottom, int right, Matrix23& out, float pageWidth, float pageHeight, int left, int top,
                         float degrees);

}  // namespace document
}  // namespace quillora
