/*
 * Builds the palette once, on first use, and searches it linearly for the nearest entry. The cube
 * fills indices 0 to 215, blue fastest, and the greys fill 216 to 255.
 */
#include "platform_windows/avirecord/HalftonePalette.h"

namespace quillora::record {
namespace {

struct Table {
  RGBQUAD entries[kHalftoneColours];
  Table() {
    int i = 0;
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) {
          entries[i++] = RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0};
        }
      }
    }
    // Greys between the cube's six, which a board's anti-aliased strokes are full of.
    for (int k = 1; i < kHalftoneColours; ++k) {
      // k runs from 1 to 40, giving 6 up to 249, so black and white are not repeated.
      const BYTE level = static_cast<BYTE>((k * 255 + 20) / 41);
      entries[i++] = RGBQUAD{level, level, level, 0};
    }
  }
};

}  // namespace

const RGBQUAD* halftonePalette() {
  static const Table table;
  return table.entries;
}

RGBQUAD nearestHalftone(BYTE red, BYTE green, BYTE blue) {
  const RGBQUAD* table = halftonePalette();
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < kHalftoneColours; ++i) {
    const long dr = table[i].rgbRed - red;
    const long dg = table[i].rgbGreen - green;
    const long db = table[i].rgbBlue - blue;
    const long distance = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie. Grey 128 gets level 131 (distance 27)
    // rather than 124 (distance 48).
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return table[best];
}

}  // namespace quillora::record
