/*
 * Holds the pages, shown sizes and block picture shared by the test that saves the file and the
 * check that reads it back. Sizes match pages by index, so the two lists must change together.
 */
#include "reader/engine/Win64Output.h"

namespace quillora::pdf {

std::vector<testsupport::PlainPage> win64SavePages() {
  std::vector<testsupport::PlainPage> pages(5);
  pages[1].rotate = 90;
  pages[2].rotate = 180;
  pages[3].rotate = 270;
  pages[4].media = {-100, 200, 700, 1200};
  pages[4].hasCrop = true;
  pages[4].crop = {50, 300, 550, 1000};
  return pages;
}

std::vector<Win64Shown> win64ShownSizes() {
  // Quarter turns swap the sides; the last page shows its crop box, 550 - 50 by 1000 - 300.
  return {{612, 792}, {792, 612}, {612, 792}, {792, 612}, {500, 700}};
}

std::vector<uint32_t> win64BlockPicture(int32_t width, int32_t height) {
  std::vector<uint32_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The end bounds are exclusive: at a width of 400 the block fills columns 40 to 119.
  for (int32_t y = static_cast<int32_t>(height * kBlockY0); y < static_cast<int32_t>(height * kBlockY1); ++y)
    for (int32_t x = static_cast<int32_t>(width * kBlockX0); x < static_cast<int32_t>(width * kBlockX1); ++x)
      rgba[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 0xFF0000FF;
  return rgba;
}

}  // namespace quillora::pdf
