// The raster family's interface: the drawing and erasing operations every bitmap answers,
// and the row walkers that hand clipped row spans to small compositing functors, so that
// per-pixel formulas never go through a virtual call per pixel.
#pragma once

#include <cstdint>

#include "platform/IRect.h"
#include "platform/JObject.h"
#include "os/Types.h"

namespace quillora {
namespace bitmap {

class wSingleBufferBitmap;

class wBitmap : public JObject {
 public:
  // Called once per row span of render: the bitmap's buffer, the element index (not the
  // byte offset) of the span's first pixel, its length, and that pixel's coordinates.
  class Render {
   public:
    virtual void operator()(uint8_t* data, int offset, int count, int x, int y) = 0;

   protected:
    ~Render() = default;
  };

  // Called once per row span of merge: destination buffer and element index, source buffer
  // and element index, span length, source coordinates of the first pixel.
  class Merger {
   public:
    virtual void operator()(uint8_t* dstData, int dstOffset, uint8_t* srcData, int srcOffset, int count, int x,
                            int y) = 0;

   protected:
    ~Merger() = default;
  };

  // As Merger with two equally sized sources read at the same coordinates.
  class Merger2 {
   public:
    virtual void operator()(uint8_t* dstData, int dstOffset, uint8_t* aData, int aOffset, uint8_t* bData,
                            int bOffset, int count, int x, int y) = 0;

   protected:
    ~Merger2() = default;
  };

  // The family's operations, in this order in every bitmap class.
  ~wBitmap() override = default;
  // Sets the whole buffer to 0.
  virtual void Clear() = 0;
  // value is stored unchanged (the low byte in an 8-bit bitmap). 0 without a buffer.
  virtual int FillRect(int x, int y, int width, int height, DWORD value) = 0;
  // clip may be null; when given it limits the disc and receives the box drawn into.
  virtual int FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) = 0;
  // The pen cursor; bitmaps without one do nothing and return 0.
  virtual int DrawCursor(float cx, float cy, float radius, DWORD value, IRect* area) = 0;
  // Soft erasing of a disc and of the band swept between two discs (radius + width is the
  // outer edge of the soft margin); each returns the dirty area, empty when nothing changed.
  virtual IRect EraseCircle(float cx, float cy, float radius, float width) = 0;
  virtual IRect EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) = 0;

  // Row walkers. Regions are clipped on each axis: a negative start on one bitmap moves
  // the other's start by the same amount and shortens the region, which then ends at the
  // nearer far edge. Rows are visited from top to bottom.
  //
  // Copies pixels unchanged; both bitmaps 32-bit. 1 when rows were copied, else 0.
  static int copy(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                  wSingleBufferBitmap* source, int srcX, int srcY);
  // 1 when rows were handed to the functor; 0 when a bitmap or buffer is missing or
  // nothing is left after clipping.
  static int merge(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                   wSingleBufferBitmap* source, int srcX, int srcY, Merger& functor);
  // REQUIRES sourceA and sourceB of one size (0 otherwise). 1 also when nothing is left.
  static int merge2(wSingleBufferBitmap* destination, int dstX, int dstY, int width, int height,
                    wSingleBufferBitmap* sourceA, wSingleBufferBitmap* sourceB, int srcX, int srcY,
                    Merger2& functor);
  // 1 when rows were handed over; 0 without a buffer or when the region misses the bitmap.
  static int render(wSingleBufferBitmap* bitmap, int x, int y, int width, int height, Render& functor);
};

}  // namespace bitmap
}  // namespace quillora
