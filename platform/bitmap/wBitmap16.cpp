/*
 * Allocates 16-bit buffers for other code to fill; the four drawing and erasing operations defined
 * here answer 0 or an empty area and leave the pixels untouched.
 */
#include "platform/bitmap/wBitmap16.h"

namespace quillora {
namespace bitmap {

wBitmap16::wBitmap16() : wSingleBufferBitmap(16) {}

Ptr<wBitmap16> wBitmap16::create(int width, int height) {
  Ptr<wBitmap16> bitmap(new wBitmap16());
  // Rows take whole groups of 4 pixels: a width of 5 occupies 8.
  if (!bitmap->allocate(width, height, 4)) return nullptr;
  return bitmap;
}

int wBitmap16::FillRect(int, int, int, int, DWORD) { return 0; }

int wBitmap16::FillCircle(float, float, float, DWORD, IRect*) { return 0; }

IRect wBitmap16::EraseCircle(float, float, float, float) { return IRect::empty(); }

IRect wBitmap16::EraseLineTo(float, float, float, float, float, float, float) { return IRect::empty(); }

}  // namespace bitmap
}  // namespace quillora
