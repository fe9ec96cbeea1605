/*
 * Paints a preview layout into a 32-bit bitmap: the strips first, then the picture, where each
 * target pixel is traced back to one source pixel. Coordinates count from the top, and
 * VideoFrame::at turns them into bottom-up memory rows.
 */
#include "platform/video/PreviewDraw.h"

#include <algorithm>

namespace quillora::video {

namespace {

void fill(VideoFrame& area, const PreviewRect& rect, uint32_t colour) {
  const int32_t left = std::max(rect.left, 0);
  const int32_t top = std::max(rect.top, 0);
  const int32_t right = std::min(rect.left + rect.width, area.width);
  const int32_t bottom = std::min(rect.top + rect.height, area.height);
  for (int32_t y = top; y < bottom; ++y) {
    uint32_t* row = area.at(0, y);
    // A rectangle wholly left of the area ends with right below left; the max makes that range
    // empty instead of reversed.
    std::fill(row + left, row + std::max(left, right), colour);
  }
}

}  // namespace

void drawPreview(const PreviewLayout& layout, const VideoFrame& source, VideoFrame& area) {
  if (area.empty()) return;
  for (const PreviewRect& strip : layout.strips) fill(area, strip, kPreviewBackground);
  if (!layout.drawn || source.empty()) {
    // Without a source the picture's place is greyed as well.
    if (layout.drawn) fill(area, layout.picture, kPreviewBackground);
    return;
  }
  const PreviewRect& p = layout.picture;
  for (int32_t dy = 0; dy < p.height; ++dy) {
    const int32_t y = p.top + dy;
    if (y < 0 || y >= area.height) continue;
    const int32_t v = layout.mirrorY ? p.height - 1 - dy : dy;
    // The 64-bit product cannot overflow, and v < p.height keeps sy inside the source: 480 rows
    // shown in 150 give v = 149 the row 149 * 480 / 150 = 476.
    const int32_t sy = static_cast<int32_t>(int64_t{v} * source.height / p.height);
    uint32_t* row = area.at(0, y);
    const uint32_t* srcRow = source.at(0, sy);
    for (int32_t dx = 0; dx < p.width; ++dx) {
      const int32_t x = p.left + dx;
      if (x < 0 || x >= area.width) continue;
      const int32_t u = layout.mirrorX ? p.width - 1 - dx : dx;
      row[x] = srcRow[int64_t{u} * source.width / p.width];
    }
  }
}

}  // namespace quillora::video
