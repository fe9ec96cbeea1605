// Hit tests of the eraser, the select tool and the page objects. Single precision
// throughout, each step rounded to float.
#pragma once

#include <cstdint>

namespace quillora {

// True when (x, y) lies within r of (cx, cy); the rim counts as inside.
bool isPointInCircle(float x, float y, float cx, float cy, float r);

// True when (px, py) lies within r of the segment (x1, y1)-(x2, y2): the distance to the
// nearer end beyond the segment's ends, the distance to the line between them. A segment
// of length 0 is a circle around its end.
bool isPointNearSegment(float px, float py, float x1, float y1, float x2, float y2, float r);

// True when some point of the segment (x1, y1)-(x2, y2) lies within r of the box
// [left, right] x [top, bottom] (its sides count as inside): the band an eraser sweeps
// between two samples meets the box even when neither sample's own reach does.
bool isSegmentNearBox(float x1, float y1, float x2, float y2, float r, float left, float top, float right,
                      float bottom);

// Non-zero winding test of (px, py) against the polygon whose corners are (xs[i], ys[i]),
// the y coordinates given first. Fewer than 3 corners: false.
bool isPointInPolygon(int32_t count, const float* ys, float px, float py, const float* xs);

}  // namespace quillora
