/*
 * Keeps one running rectangle over the coverage pixels: the overrides let the base class draw or
 * erase, unite the box it reports into the rectangle and hand the result on, and Clear zeroes the
 * rectangle and then empties it.
 */
#include "platform/stroke/engine/wCalcBitmap8.h"

#include <cstring>

namespace quillora {
namespace stroke {

// Touched everywhere: the first Clear wipes the whole buffer.
wCalcBitmap8::wCalcBitmap8() : touchedBox_(IRect::unbounded()) {}

Ptr<wCalcBitmap8> wCalcBitmap8::create(int width, int height) {
  Ptr<wCalcBitmap8> bitmap(new wCalcBitmap8());
  if (!bitmap->allocate(width, height, 4)) return nullptr;
  return bitmap;
}

void wCalcBitmap8::Clear() {
  const IRect& box = touchedBox_;
  if (box.left <= 0 && box.right >= width_ && box.top <= 0 && box.bottom >= height_) {
    // The padding beyond the width goes too.
    if (pixels_) std::memset(pixels_, 0, static_cast<size_t>(byteSize_));
  } else if (box.left < box.right) {
    // A box of (5, 3, 15, 13) becomes a fill at (5, 3) of 10 x 10 pixels; right and bottom are
    // exclusive.
    FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, 0);
  }
  touchedBox_ = IRect::empty();
}

IRect wCalcBitmap8::EraseCircle(float cx, float cy, float radius, float width) {
  const IRect box = wBitmap8::EraseCircle(cx, cy, radius, width);
  // A call that changed nothing reports an empty box, which leaves the union as it was.
  touchedBox_.unite(box);
  return box;
}

IRect wCalcBitmap8::EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) {
  const IRect box = wBitmap8::EraseLineTo(x0, y0, r0, x1, y1, r1, width);
  touchedBox_.unite(box);
  return box;
}

IRect& wCalcBitmap8::DrawCircle1(IRect& dirty, float cx, float cy, float r, float w, const uint8_t* profile) {
  // The reference returned is the caller's dirty, not touchedBox_, so a caller that goes on to
  // change it cannot disturb the record.
  touchedBox_.unite(wBitmap8::DrawCircle1(dirty, cx, cy, r, w, profile));
  return dirty;
}

IRect& wCalcBitmap8::DrawLine(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                              const uint8_t* profile) {
  touchedBox_.unite(wBitmap8::DrawLine(dirty, x0, y0, r0, x1, y1, r1, w, profile));
  return dirty;
}

IRect& wCalcBitmap8::AddCircle(IRect& dirty, float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable) {
  touchedBox_.unite(wBitmap8::AddCircle(dirty, cx, cy, r, amount, depositTable));
  return dirty;
}

}  // namespace stroke
}  // namespace quillora
