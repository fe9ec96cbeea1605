// The 16-bit target of the grey drawables and the select tool: a plain buffer that merge
// functors write and read; it draws and erases nothing itself.
#pragma once

#include "platform/bitmap/wSingleBufferBitmap.h"

namespace quillora {
namespace bitmap {

class wBitmap16 : public wSingleBufferBitmap {
 public:
  // Rows are padded to a multiple of 4 pixels; the content is undefined. Null when a side
  // is not positive, the size is too large, or the buffer cannot be allocated.
  static Ptr<wBitmap16> create(int width, int height);

  int FillRect(int x, int y, int width, int height, DWORD value) override;
  int FillCircle(float cx, float cy, float radius, DWORD value, IRect* clip) override;
  IRect EraseCircle(float cx, float cy, float radius, float width) override;
  IRect EraseLineTo(float x0, float y0, float r0, float x1, float y1, float r1, float width) override;

 protected:
  wBitmap16();
};

}  // namespace bitmap
}  // namespace quillora
