/*
 * Lays out the Record page from top to bottom with a running offset y, measured from the top
 * margin. Two helpers turn y, a left edge and a width into a label or a raised control. The
 * columns rest on c, a fifth of the width left after an indent of b on both sides.
 */
#include "main/setting/RecordLayout.h"

namespace main::setting {

RecordPageLayout recordPageLayout(int32_t b, int32_t clientWidth) {
  const int32_t left = b;
  const int32_t top = 3 * b / 2;
  const int32_t width = clientWidth - 2 * b;
  // For b = 16 and a client width of 480, c is 83: labels take 2c from 32 and fields 3c from 198.
  const int32_t c = (width - 2 * b) / 5;
  const int32_t labelLeft = left + b;
  const int32_t fieldLeft = left + b + 2 * c;
  const int32_t step = 7 * b / 4;
  // A label at the row's top; a list, edit or button raised by b/4 and b + b/2 high.
  auto label = [&](int32_t y, int32_t x, int32_t w) { return PageRect{x, top + y, x + w, top + y + b}; };
  auto field = [&](int32_t y, int32_t x, int32_t w) {
    return PageRect{x, top + y - b / 4, x + w, top + y - b / 4 + b + b / 2};
  };

  RecordPageLayout layout;
  int32_t y = 0;
  const int32_t radio = width / 3;
  const int32_t half = width / 2;
  // Centres each radio button, a third of the width, in its half: here 53 to 202 and 277 to 426.
  layout.internalCodec = label(y, left + (half - radio) / 2, radio);
  layout.externalCodec = label(y, left + half + (half - radio) / 2, radio);
  y += 2 * b;
  // Shares its y with the compressor row, so the two overlap and are not meant to show together.
  layout.hardware = PageRect{labelLeft, top + y, left + width, top + y + b};
  layout.codecLabel = label(y, labelLeft, 2 * c);
  layout.codecList = field(y, fieldLeft, 2 * c);
  layout.codecSettings = field(y, left + b + 4 * c, c);
  y += step;
  layout.qualityLabel = label(y, labelLeft, 2 * c);
  layout.quality = field(y, fieldLeft, 3 * c);
  y += step;
  layout.sizeLabel = label(y, labelLeft, 2 * c);
  layout.size = field(y, fieldLeft, 3 * c);
  y += step;
  // Splits the field column 2:1:2 between width, times sign and height, each placed from the
  // previous right edge.
  const int32_t fifth = 3 * c / 5;
  layout.width = field(y, fieldLeft, 2 * fifth);
  layout.times = label(y, layout.width.right, fifth);
  layout.height = field(y, layout.times.right, 2 * fifth);
  y += step + b / 2;
  layout.soundLabel = label(y, labelLeft, 2 * c);
  layout.sound = field(y, fieldLeft, 3 * c);
  y += step;
  // Halving before doubling keeps the meter's height even: b = 15 gives 14.
  layout.meter = PageRect{fieldLeft, top + y, fieldLeft + 3 * c, top + y + 2 * (b / 2)};
  layout.pageHeight = y + step + 2 * (3 * b / 2);
  return layout;
}

}  // namespace main::setting
