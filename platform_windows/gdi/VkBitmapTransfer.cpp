/*
 * Passes the colour layers' transfers on to wBitmap32, with the CVkBitmap described as a
 * DisplayTarget. The description is built anew for each call from the bitmap's current bits and
 * size, so callers should not keep one across a change of the bitmap. The three transfers differ
 * in the wBitmap32 method they call, and each returns that method's result unchanged.
 */
#include "platform_windows/gdi/VkBitmapTransfer.h"

namespace platform_windows {

quillora::bitmap::DisplayTarget displayTarget(const CVkBitmap& bitmap) {
  // CVkBitmap keeps its rows bottom-up (a positive height in its header).
  return {bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.stride(), bitmap.bitsPerPixel(), true};
}

int drawToVkBitmap(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                   CVkBitmap& target, int dstX, int dstY, DWORD colour) {
  return layer.drawToVkBitmap(left, top, right, bottom, displayTarget(target), dstX, dstY, colour);
}

int drawToVkBitmapOver(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                       CVkBitmap& target, int dstX, int dstY, DWORD colour) {
  return layer.drawToVkBitmapOver(left, top, right, bottom, displayTarget(target), dstX, dstY, colour);
}

// spans is null when the caller keeps no record of earlier blocks.
int drawToVkBitmapWithBackground(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                                 CVkBitmap& target, int dstX, int dstY, quillora::bitmap::wBitmap32* background,
                                 quillora::bitmap::BackgroundSpans* spans) {
  return layer.drawToVkBitmapWithBackground(left, top, right, bottom, displayTarget(target), dstX, dstY,
                                            background, spans);
}

}  // namespace platform_windows
