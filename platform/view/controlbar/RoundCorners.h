// The width box's and the eraser card's rounded corners.
#pragma once

#include "platform/bitmap/wBitmap32.h"

namespace quillora {
namespace view {
namespace controlbar {

// Clears each corner of picture outside a quarter circle of radius r + 0.25 (r: an eighth
// of the height) about its square's inner corner.
void cutRoundCorners(bitmap::wBitmap32& picture);

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
