// The provisional tail of a live pen stroke: a line drawn on the view's screen layer from
// the last point the stroke inked to the newest input, the moment that input arrives. The
// pens smooth each point through the ones that follow it, so their ink trails the pen by a
// point or two; the tail shows the rest at once and is drawn over again (or away) as the
// stroke catches up. It never reaches the stroke's coverage, points or record.
#pragma once

#include "platform/IRect.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/engine/Stroke.h"

namespace main {
namespace view {

// Draws the tail from (tail.x, tail.y) to (toX, toY) onto target (both in its pixels),
// within clip: a line of tail.radius with round ends, anti-aliased over one pixel, in
// tail.colour by source over. Returns the box it drew in (within clip and the target,
// empty for nothing).
quillora::IRect drawProvisionalTail(quillora::bitmap::wBitmap32* target, const quillora::IRect& clip,
                                    const quillora::stroke::Stroke::InkTail& tail, float toX, float toY);

}  // namespace view
}  // namespace main
