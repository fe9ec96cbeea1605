// The colour layer: 32-bit straight ARGB pixels (alpha in the top byte) for the views'
// layers, page pictures, thumbnails and icons. Draws, composites with source over, erases
// softly, and transfers into display bitmaps in premultiplied form.
//
// Geometry is single precision: pixel (x, y) is the unit square from (x, y), and a shape
// spanning a to b covers the columns or rows ceil(a) <= x < ceil(b). Not thread-safe: the
// owner serialises drawing and reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/DisplayTarget.h"
#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace bitmap {

class BackgroundSpans;

class wBitmap32 : public wSingleBufferBitmap {
 public:
  // pitch = width; the content is undefined (callers Clear it). Null when a side is not
  // positive, the picture has 2^29 pixels or more (its size in bytes must fit 31 bits),
  // or the buffer cannot be allocated.
  static Ptr<wBitmap32> create(int width, int height);

  // Stores value into the rectangle; a negative width or height extends it left or up.
  // Clipped to the bitmap. 0 without a buffer, else 1.
  int FillRect(int x, int y, int width, int height, DWORD value) override;
  // Stores value into the disc. A clip box limits the rows and columns and receives the
  // rows drawn and its own sides cut to the disc's box. 0 (traced) without a buffer.
  int FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) override;
  // The pen cursor: a disc of value inside a one-pixel white rim. area, when given, limits
  // it and receives the box drawn. 0 (traced) without a buffer.
  int DrawCursor(float cx, float cy, float radius, DWORD value, IRect* area) override;
  // Soft erasing (wBitmap32Erase.cpp): inside the radius pixels become 0; across the
  // margin of the given width only the alpha is lowered, less and less outwards.
  IRect EraseCircle(float cx, float cy, float radius, float width) override;
  // The band swept from the disc (x0, y0, r0) to the disc (x1, y1, r1) and the end disc;
  // the start disc is the previous piece's end (or EraseCircle's).
  IRect EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) override;

  // A disc composited in colour with source over, within [left, right) x [top, bottom).
  // 0 (traced) when bitmap is null or has no buffer.
  static int DrawCircle(DWORD colour, wBitmap32* bitmap, float cx, float cy, float radius, int left, int top,
                        int right, int bottom);
  // Composites colour with source over onto the rectangle (sizes as in FillRect).
  int blendRect(DWORD colour, int x, int y, int width, int height);
  // Source rows, sourcePitch pixels apart, into the rows from row 0 down; rows and width
  // are cut to the bitmap.
  void copyPixels(int rows, int width, const uint32_t* source, int sourcePitch);
  // The same from a bottom-up source: source row i goes to row rows - 1 - i. opaque
  // stores every pixel with alpha 255.
  void copyPixelsFlipped(int rows, int sourcePitch, int width, const uint32_t* source, BOOL opaque);
  // Composites a region of source onto destination with source over (clipped as
  // wBitmap::merge). 0 when a bitmap or buffer is missing or nothing is left, else 1.
  static int drawOver(wBitmap32* source, wBitmap32* destination, int dstX, int dstY, int width, int height,
                      int srcX, int srcY);
  // As drawOver, onto a region of destination whose pixels are all opaque (paper just
  // filled): the same pixels, but the source's clear spans leave the destination unread.
  static int drawOverOpaque(wBitmap32* source, wBitmap32* destination, int dstX, int dstY, int width, int height,
                            int srcX, int srcY);

  // Transfers of the region [left, right) x [top, bottom) to (dstX, dstY) of a 32-bit
  // display bitmap (dstY counted from its top row), cut to both bitmaps. Nothing is drawn,
  // and the result is 0, when the target is not a valid 32-bit picture with bits or this
  // bitmap has no buffer.
  //
  // With colour 0: premultiplied pixels. With another colour: as drawToVkBitmapOver.
  // Always returns 0.
  int drawToVkBitmap(int left, int top, int right, int bottom, const DisplayTarget& target, int dstX, int dstY,
                     DWORD colour) const;
  // Each pixel over the (opaque) colour, premultiplied. 1 when the target was valid.
  int drawToVkBitmapOver(int left, int top, int right, int bottom, const DisplayTarget& target, int dstX,
                         int dstY, DWORD colour) const;
  // Each pixel over the background's pixel at the same place, opaque. REQUIRES a
  // background at least as large as this bitmap: 0, drawing nothing, otherwise. With
  // spans (fitted here to the target and background), the target's blocks it knows to
  // hold the background where this bitmap is clear are passed over, and it learns them.
  int drawToVkBitmapWithBackground(int left, int top, int right, int bottom, const DisplayTarget& target,
                                   int dstX, int dstY, wBitmap32* background, BackgroundSpans* spans = nullptr) const;

  // The primitives behind the soft erasing. Quadrilateral corners run counter-clockwise
  // on the screen (y downwards); corners in the other order cover nothing.
  //
  // Sets every pixel of the quadrilateral to 0.
  void FillQuadrilateral(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
  // 0 inside innerRadius; across to outerRadius the alpha falls to at most
  // (distance - inner) * 255 / (outer - inner). Unites the disc's box into dirty.
  void EraseGradationalCircle(float cx, float cy, float innerRadius, float outerRadius, IRect& dirty);
  // Q1 -> Q2 is the inner edge, Q3 and Q4 lie width further out: pixels on or inside
  // the inner edge become 0, the alpha is scaled by the distance out to width. Unites the
  // corners' box into dirty.
  void EraseGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                                     float y4, float width, IRect& dirty);

  // Row y of the buffer. REQUIRES a buffer and 0 <= y < height.
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(pixels_) + static_cast<ptrdiff_t>(y) * pitch_; }

 protected:
  // Leaves the bitmap without a buffer; create allocates it.
  wBitmap32();
};

}  // namespace bitmap
}  // namespace quillora
