// The fixed 256-colour palette of the 8-bit capture: a 6 x 6 x 6 colour cube (levels 0,
// 51 ... 255, so black, white and the primary and secondary colours are exact) and 40
// greys between. The same table goes into the offered media type and into the capture
// bitmap, so the indices a codec compresses mean the colours the file's palette says.
#pragma once

#include <windows.h>

namespace quillora::record {

constexpr int kHalftoneColours = 256;

// 256 entries (rgbReserved 0).
const RGBQUAD* halftonePalette();
// The entry the capture maps an exact colour to: its nearest by squared distance.
RGBQUAD nearestHalftone(BYTE red, BYTE green, BYTE blue);

}  // namespace quillora::record
