// The colour layers' transfers into a CVkBitmap display bitmap, in the argument order the
// board's views use: the layer's region [left, right) x [top, bottom) goes to (dstX, dstY)
// of the display bitmap, dstY counted from its top row. UI thread of the owner only.
#pragma once

#include "platform/bitmap/BackgroundSpans.h"
#include "platform/bitmap/DisplayTarget.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace platform_windows {

// The pixels of bitmap as the layers' transfers write them; empty (no bits) when it has none.
quillora::bitmap::DisplayTarget displayTarget(const CVkBitmap& bitmap);

// Premultiplied pixels (with a colour other than 0: composited over it). Always 0.
int drawToVkBitmap(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                   CVkBitmap& target, int dstX, int dstY, DWORD colour);
// Each pixel over the opaque colour. 1 when drawn; 0 when target is not 32-bit or empty.
int drawToVkBitmapOver(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                       CVkBitmap& target, int dstX, int dstY, DWORD colour);
// Each pixel over the background's pixel at the same place, opaque. The background must
// be at least as large as the layer (0, nothing drawn, otherwise). With spans, the blocks
// the record holds as background where the layer is clear are left as they are.
int drawToVkBitmapWithBackground(const quillora::bitmap::wBitmap32& layer, int left, int top, int right, int bottom,
                                 CVkBitmap& target, int dstX, int dstY, quillora::bitmap::wBitmap32* background,
                                 quillora::bitmap::BackgroundSpans* spans = nullptr);

}  // namespace platform_windows
