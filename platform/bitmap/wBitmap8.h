// The coverage mask: one byte per pixel saying how much of it a shape covers, 0 (nothing)
// to 255 (full). Pens render their strokes into one as soft discs and line pieces, the
// eraser subtracts footprints from it, and page objects test it for emptiness.
//
// Conventions of every operation: coordinates are floats in pixel units and a shape covers
// pixel (x, y) when the point (x, y) lies inside it; all arithmetic is single precision;
// a shape from a to b covers the rows or columns ceil(a) <= x < ceil(b). Drawing keeps the
// larger of the old and new coverage unless an operation says it stores. Returned boxes are
// right and bottom exclusive and cut to the bitmap; a shape that misses the bitmap reports
// the empty box.
//
// Coverage profiles are caller-owned tables of 1024 bytes: entry 1023 is the coverage of a
// solid interior and of a rim's inner edge, entry 0 that of the rim's outer edge. Without a
// profile the plain ramp 255 .. 0 is used.
//
// Not thread-safe: the owner serialises drawing and reading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace bitmap {

class wBitmap8 : public wSingleBufferBitmap {
 public:
  // Rows are padded to a multiple of 4 bytes; the content is undefined (the first user
  // clears it). Null when a side is not positive, the size is too large, or the buffer
  // cannot be allocated.
  static Ptr<wBitmap8> create(int width, int height);

  // Stores the low byte of value into the rectangle; a negative width or height extends it
  // left or up. Clipped to the bitmap. 0 without a buffer, else 1.
  int FillRect(int x, int y, int width, int height, DWORD value) override;
  // Stores the low byte of value into the disc. A clip box limits the rows and columns and
  // is overwritten with itself cut to the disc's box. 0 without a buffer, else 1.
  int FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) override;
  // 0 within radius, and across the rim out to radius + width the coverage falls to at most
  // the ramp's value. A negative size is traced and the erase goes on.
  IRect EraseCircle(float cx, float cy, float radius, float width) override;
  // The band between the discs (x0, y0, r0) and (x1, y1, r1) and the end disc, erased as
  // EraseCircle erases a disc; the start disc is the previous piece's end. A contact that
  // grows so that the end disc contains the start disc still erases the end disc.
  IRect EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) override;

  // Full coverage within r, a soft rim of width w; profile may be null. dirty receives the
  // box drawn (empty, traced, for a negative r or w).
  virtual IRect& DrawCircle1(IRect& dirty, float cx, float cy, float r, float w, const uint8_t* profile);
  // The piece of line from the disc (x0, y0, r0) to the disc (x1, y1, r1), soft over w,
  // with the soft disc at its end point but not at its start (the previous piece's end).
  // profile may be null.
  virtual IRect& DrawLine(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                          const uint8_t* profile);
  // An airbrush dab accumulated through a deposit table (addGradationalCircle); a negative
  // r draws nothing. dirty receives the dab's box.
  virtual IRect& AddCircle(IRect& dirty, float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable);

  // The line pieces behind DrawLine; each sets dirty to the box drawn. Equal radii:
  IRect& DrawLineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w);
  IRect& drawLineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w, const uint8_t* profile);
  // Any radii. When the end disc contains the start disc only the end disc is drawn, so a
  // growing contact leaves no gap; when the start disc contains the end disc, nothing.
  IRect& DrawLineTo(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w);
  IRect& DrawLineToA(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                     const uint8_t* profile);

  // Emptiness tests: true when every pixel under the shape is 0 and the whole shape lies
  // inside the bitmap. The line tests take the rectangle of halfWidth around the segment,
  // without end caps (callers test the end discs themselves); a segment of length 0 is
  // empty. The ...AndErase forms also set every pixel they examine to 0, and count a shape
  // as inside when each of its row spans fits, even if its box reaches past the bitmap.
  bool checkEmptyCircle(float cx, float cy, float r);
  bool checkEmptyCircleAndErase(float cx, float cy, float r);
  bool checkEmptyLine(float x0, float y0, float x1, float y1, float halfWidth);
  bool checkEmptyLineAndErase(float x0, float y0, float x1, float y1, float halfWidth);

  // Copies a 64 x 64 tile (64 bytes a row) into the top-left corner upside down: tile row i
  // goes to row min(height, 64) - 1 - i, cut to the bitmap.
  void copyTile64(const uint8_t* tile);

  // The soft-edged primitives (wBitmap8Gradational.cpp). Quadrilateral corners P1 .. P4 run
  // counter-clockwise on the screen (y downwards); corners in the other order cover
  // nothing. The bands' inner edge is P1-P2 and their outer edge P3-P4.
  //
  // Stores value into the quadrilateral. No box.
  void FillQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, uint8_t value);
  // Full coverage on and inside the inner edge (stored), falling over w towards the outer
  // edge. Unites the corners' box into dirty, drawn or not.
  void DrawGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                    float w, IRect* dirty);
  void DrawGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                    float w, const uint8_t* profile, IRect* dirty);
  // 0 on and inside the inner edge; across w the old coverage is scaled down. Unites the
  // corners' box into dirty.
  void EraseGradationalQuadrilateral(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                     float w, IRect* dirty);
  // Full coverage within rIn, a ramp down to 0 at rOut; profile may be null. dirty, when
  // given, receives the disc's box.
  void DrawGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* dirty);
  void DrawGradationalCircle(float cx, float cy, float rIn, float rOut, const uint8_t* profile, IRect* dirty);
  // As DrawGradationalCircle without profile, but storing (the rim may lower a pixel) and
  // only within the clip, which is overwritten with itself cut to the disc's box.
  // REQUIRES clip.
  void FillGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* clip);
  // 0 within rIn; across to rOut the coverage falls to at most the ramp's value.
  void EraseGradationalCircle(float cx, float cy, float rIn, float rOut, IRect* dirty);
  // A dab of radius r: at distance d a pixel reads entry floor(65535 - (255 d / r)^2) of
  // the 65536-byte deposit table, scaled by amount / 255, and takes it on like a layer of
  // translucent paint (never lower). dirty, when given, receives the dab's box.
  void addGradationalCircle(float cx, float cy, float r, uint8_t amount, const uint8_t* depositTable, IRect* dirty);

  // Row y of the buffer. REQUIRES a buffer and 0 <= y < height.
  uint8_t* row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * pitch_; }

 protected:
  // Leaves the bitmap without a buffer; create allocates it.
  wBitmap8();

  // True when there is an 8-bit buffer to draw into.
  bool drawable() const { return pixels_ && bitsPerPixel_ == 8; }

 private:
  // The line pieces with and without profile; refusal texts name the public operation.
  IRect& lineTo2(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w, const uint8_t* profile,
                 const char* badSize);
  IRect& lineTo(IRect& dirty, float x0, float y0, float r0, float x1, float y1, float r1, float w,
                const uint8_t* profile, const char* badSize, const char* noBuffer);
  // The band of DrawLineTo2: the rectangle of half-width r + w around the segment, cut
  // square at both ends, full within r of the centre line and soft outside.
  void drawBand(IRect& dirty, float x0, float y0, float x1, float y1, float r, float w, const uint8_t* profile);
};

}  // namespace bitmap
}  // namespace quillora
