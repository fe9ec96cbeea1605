// What the win64 engine test writes for the Linux-side oracles and what the check reads
// back: the folder, the pages of the saved file and where their picture's block lies.
#pragma once

#include <cstdint>
#include <vector>

#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf {

constexpr char kWin64OutputFolder[] = "pdf-win64";

// Pages turned 0, 90, 180 and 270 degrees, and an offset crop box.
std::vector<testsupport::PlainPage> win64SavePages();
struct Win64Shown {
  double width, height;  // the page as shown, its rotation applied
};
std::vector<Win64Shown> win64ShownSizes();

// The picture's opaque red block: 10 % to 30 % of the width, 10 % to 25 % of the height.
constexpr double kBlockX0 = 0.1, kBlockX1 = 0.3, kBlockY0 = 0.1, kBlockY1 = 0.25;
std::vector<uint32_t> win64BlockPicture(int32_t width, int32_t height);

}  // namespace quillora::pdf
