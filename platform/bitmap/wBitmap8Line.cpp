// Soft discs and line pieces of the coverage mask, drawn and erased: the operations pens
// and the eraser call per contact point, built from the gradational primitives.
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Log.h"
#include "platform/bitmap/DiscTangents.h"
#include "platform/bitmap/QuadrilateralScan.h"
#include "platform/bitmap/ScanMath.h"
#include "platform/bitmap/wBitmap8.h"

namespace quillora {
namespace bitmap {
namespace {

constexpr char kCategory[] = "QX:CalcBitmap";

// Radii and widths must be at least 0; a NaN is refused as well.
bool validSize(float v) { return v >= 0.0f; }

}  // namespace

// The box is reset before the sizes are checked, so a refused call returns an empty box, not the
// caller's old one.
IRect& wBitmap8::DrawCircle1(IRect& dirty, float cx, float cy, float r, float w, const uint8_t* profile) {
  dirty = IRect::empty();
  if (!validSize(r) || !validSize(w)) {
    logError(QX_HERE, kCategory, "DrawCircle1 1");
    return dirty;
  }
  DrawGradationalCircle(cx, cy, r, r + w, profile, &dirty);
  return dirty;
}

// Draws the piece and its end disc but no start disc, so a stroke has to begin with DrawCircle1. A
// NaN radius is not equal to itself, so it takes the tapered path and is refused there.
IRect& wBitmap8::DrawLine(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                          const uint8_t* profile) {
  if (r0 == r1) {
    return profile ? drawLineTo2(dirty, x0, y0, x1, y1, r0, w, profile) : DrawLineTo2(dirty, x0, y0, x1, y1, r0, w);
  }
  return profile ? DrawLineToA(dirty, x0, y0, r0, x1, y1, r1, w, profile)
                 : DrawLineTo(dirty, x0, y0, r0, x1, y1, r1, w);
}

// Refuses a negative or NaN radius without a trace; the deposit table is then not used.
IRect& wBitmap8::AddCircle(IRect& dirty, float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable) {
  dirty = IRect::empty();
  if (r >= 0.0f) addGradationalCircle(cx, cy, r, amount, depositTable, &dirty);
  return dirty;
}

IRect& wBitmap8::DrawLineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w) {
  return lineTo2(dirty, x0, y0, x1, y1, r, w, nullptr, "DrawLineTo2 1");
}

IRect& wBitmap8::drawLineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w,
                             const uint8_t* profile) {
  return lineTo2(dirty, x0, y0, x1, y1, r, w, profile, "drawLineTo2 1");
}

IRect& wBitmap8::DrawLineTo(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w) {
  return lineTo(dirty, x0, y0, r0, x1, y1, r1, w, nullptr, "DrawLineTo 1", "DrawLineTo 2");
}

IRect& wBitmap8::DrawLineToA(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                             const uint8_t* profile) {
  return lineTo(dirty, x0, y0, r0, x1, y1, r1, w, profile, "DrawLineToA 1", "DrawLineToA 2");
}

// A missing buffer is reported by the circle call, which is why drawBand returns without a trace
// of its own. With both points equal the band is empty and the cap alone remains.
IRect& wBitmap8::lineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w, const uint8_t* profile,
                         const char* badSize) {
  dirty = IRect::empty();
  if (!validSize(r) || !validSize(w)) {
    logError(QX_HERE, kCategory, "%s", badSize);
    return dirty;
  }
  // The end cap first, on the end point as given.
  DrawGradationalCircle(x1, y1, r, r + w, profile, &dirty);
  drawBand(dirty, x0, y0, x1, y1, r, w, profile);
  return dirty;
}

// Takes the larger of old and new pixel, so overlap with the cap or an earlier piece does not
// build up. dirty is united with the band's box, not replaced.
void wBitmap8::drawBand(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w,
                        const uint8_t* profile) {
  if (!drawable()) return;
  // The band is symmetric; it is worked out from its left end.
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const float dx = x1 - x0;
  const float dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Written so that a NaN length returns too; the divisions below need a positive length.
  if (!(length > 0.0f)) return;
  const float ux = dx / length;
  const float uy = dy / length;
  const float outer = r + w;
  // Corners P0 + R A, P0 + R B, P1 + R B, P1 + R A with A = (u.y, -u.x), B = -A.
  const float ax = outer * uy;
  const float ay = outer * -ux;
  const QuadrilateralScan quad(x0 + ax, y0 + ay, x0 - ax, y0 - ay, x1 - ax, y1 - ay, x1 + ax, y1 + ay);
  quad.uniteCornerBox(width_, height_, dirty);
  const uint8_t full = profile ? profile[1023] : uint8_t{255};
  const float top = profile ? 1023.0f : 255.0f;
  int32_t first, end;
  quad.rows(height_, first, end);
  for (int32_t y = first; y < end; ++y) {
    int32_t left, right;
    quad.span(y, width_, left, right);
    uint8_t* line = row(y);
    // This branch also keeps a width of 0 away from the divisions by w below.
    if (w == 0.0f) {  // no rim: the whole band is solid
      for (int32_t x = left; x < right; ++x) line[x] = std::max(line[x], full);
      continue;
    }
    // The distance is the cross product of the unit direction and the offset from the left end;
    // this half depends only on the row.
    const float along = ux * (static_cast<float>(y) - y0);
    if (!profile) {
      for (int32_t x = left; x < right; ++x) {
        // Distance from the centre line.
        const float d = std::fabs(along - uy * (static_cast<float>(x) - x0));
        // With r = 3, w = 2 and d = 4 this is 255 * (5 - 4) / 2 = 127.5, stored as 127. The clamps
        // bound it before the cast, as rounding can put d slightly past the outer edge.
        float t = top * (outer - d) / w;
        t = t < 255.0f ? t : 255.0f;
        t = t > 0.0f ? t : 0.0f;
        const uint8_t v = d <= r ? full : static_cast<uint8_t>(static_cast<int32_t>(t));
        line[x] = std::max(line[x], v);
      }
    } else {
      for (int32_t x = left; x < right; ++x) {
        const float d = std::fabs(along - uy * (static_cast<float>(x) - x0));
        float t = top * (outer - d) / w;
        // The clamps keep the index within the 1024 entries whatever rounding does to d; a NaN
        // fails the first comparison and reads the last entry.
        t = t < 1023.0f ? t : 1023.0f;
        t = t > 0.0f ? t : 0.0f;
        const uint8_t v = d <= r ? full : profile[static_cast<int32_t>(t)];
        line[x] = std::max(line[x], v);
      }
    }
  }
}

// Checks the buffer itself, so that a missing one gives a single trace instead of one from each of
// the four primitives.
IRect& wBitmap8::lineTo(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                        const uint8_t* profile, const char* badSize, const char* noBuffer) {
  dirty = IRect::empty();
  if (!validSize(r0) || !validSize(r1) || !validSize(w)) {
    logError(QX_HERE, kCategory, "%s", badSize);
    return dirty;
  }
  if (!drawable()) {
    logError(QX_HERE, kCategory, "%s", noBuffer);
    return dirty;
  }
  // DrawLine has already sorted out equal radii; this serves direct calls of DrawLineTo and
  // DrawLineToA.
  if (r0 - r1 == 0.0f) {
    return profile ? drawLineTo2(dirty, x0, y0, x1, y1, r0, w, profile) : DrawLineTo2(dirty, x0, y0, x1, y1, r0, w);
  }
  const float o1 = r1 + w;
  DiscTangents t = {};
  switch (t.find(x0, y0, r0, x1, y1, r1)) {
    case DiscTangents::kBand:
      break;
    case DiscTangents::kEndDiscOnly:
      // The end disc contains the start disc: a contact that grows in place still shows
      // its larger end disc, so that no gap opens where it grew.
      DrawGradationalCircle(x1, y1, r1, o1, profile, &dirty);
      return dirty;
    case DiscTangents::kNothing:
      return dirty;
  }
  const float o0 = r0 + w;
  // The core between the tangent lines, stored; the rims on both sides; the end cap.
  FillQuadrilateral(x0 + r0 * t.ax, y0 + r0 * t.ay, x0 + r0 * t.bx, y0 + r0 * t.by, x1 + r1 * t.bx, y1 + r1 * t.by,
                    x1 + r1 * t.ax, y1 + r1 * t.ay, profile ? profile[1023] : uint8_t{255});
  // The first two corners are the inner edge. The corners of the core are also corners of the two
  // rims, so uniting the rims' boxes covers the core, for which FillQuadrilateral reports none.
  DrawGradationalQuadrilateral(x0 + r0 * t.ax, y0 + r0 * t.ay, x1 + r1 * t.ax, y1 + r1 * t.ay, x1 + o1 * t.ax,
                               y1 + o1 * t.ay, x0 + o0 * t.ax, y0 + o0 * t.ay, w, profile, &dirty);
  // Starts from the end point, so that its corners run the same way round as those of the other
  // rim; in the opposite order nothing would be drawn.
  DrawGradationalQuadrilateral(x1 + r1 * t.bx, y1 + r1 * t.by, x0 + r0 * t.bx, y0 + r0 * t.by, x0 + o0 * t.bx,
                               y0 + o0 * t.by, x1 + o1 * t.bx, y1 + o1 * t.by, w, profile, &dirty);
  DrawGradationalCircle(x1, y1, r1, o1, profile, &dirty);
  return dirty;
}

// A negative size is traced but not refused: radius -1 and width 4 give a ramp from -1 to 3.
IRect wBitmap8::EraseCircle(float cx, float cy, float radius, float width) {
  if (!validSize(radius) || !validSize(width)) logError(QX_HERE, kCategory, "EraseCircle 1");
  IRect dirty;
  EraseGradationalCircle(cx, cy, radius, radius + width, &dirty);
  return dirty;
}

// Equal radii have no path of their own here: coinciding discs erase nothing, where drawing still
// sets the end cap. The buffer is not checked either, so each primitive reports a missing one.
IRect wBitmap8::EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) {
  if (!validSize(r0) || !validSize(r1) || !validSize(width)) logError(QX_HERE, kCategory, "EraseLineTo 1");
  IRect dirty;
  const float o1 = r1 + width;
  DiscTangents t = {};
  switch (t.find(x0, y0, r0, x1, y1, r1)) {
    case DiscTangents::kBand:
      break;
    case DiscTangents::kEndDiscOnly:
      // As in drawing: a growing contact erases its larger end disc.
      EraseGradationalCircle(x1, y1, r1, o1, &dirty);
      return dirty;
    case DiscTangents::kNothing:
      return dirty;
  }
  const float o0 = r0 + width;
  FillQuadrilateral(x0 + r0 * t.ax, y0 + r0 * t.ay, x0 + r0 * t.bx, y0 + r0 * t.by, x1 + r1 * t.bx, y1 + r1 * t.by,
                    x1 + r1 * t.ax, y1 + r1 * t.ay, 0);
  EraseGradationalQuadrilateral(x0 + r0 * t.ax, y0 + r0 * t.ay, x1 + r1 * t.ax, y1 + r1 * t.ay, x1 + o1 * t.ax,
                                y1 + o1 * t.ay, x0 + o0 * t.ax, y0 + o0 * t.ay, width, &dirty);
  EraseGradationalQuadrilateral(x1 + r1 * t.bx, y1 + r1 * t.by, x0 + r0 * t.bx, y0 + r0 * t.by, x0 + o0 * t.bx,
                                y0 + o0 * t.by, x1 + o1 * t.bx, y1 + o1 * t.by, width, &dirty);
  // Lowers pixels to its ramp instead of scaling them, so where the cap overlaps the rims they are
  // not multiplied a second time.
  EraseGradationalCircle(x1, y1, r1, o1, &dirty);
  return dirty;
}

}  // namespace bitmap
}  // namespace quillora
