/*
 * Draws and applies a pen of two colours that are picked with one swatch. selectedColor() derives
 * the second colour from the chosen slot, and the line info, the preview and the list samples all
 * ask it, so they agree. drawPanel() paints the backings and then lets the base class draw over
 * them.
 */
#include "platform/view/controlbar/OutlinePenToolButton.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

OutlinePenToolButton::OutlinePenToolButton(ControlBar* bar, int32_t index, ToolsInfo::OutlinePenItem* item)
    : PenButton(bar, index, 1132, 1133, ToolsInfo::kOutlinePen) {
  if (item) copyPenItem(*item);
}

Bytes OutlinePenToolButton::toolId() const { return toolIdOf(0x10, 700); }

Bytes OutlinePenToolButton::lineInfo(float w, DWORD c) {
  return stroke::TwoColorSolidLineInfo::toBytes(w, c, selectedColor(1));
}

DWORD OutlinePenToolButton::selectedColor(int32_t which) {
  if (which != 1) return chosenColor();
  const int32_t slot = selectedColorIndex();
  if (!offersColor(slot)) {
    logError(QX_HERE, "QX", "No Selected Color !!");
    return kNoColor;
  }
  // Flipping the lowest bit swaps 0 with 1 and 2 with 3, so slot 3 pairs with slot 2. The slot
  // must be checked first, as it indexes the colours; the stored top byte is replaced by full
  // alpha.
  return (colors()[slot ^ 1] & 0x00FFFFFF) | 0xFF000000;
}

void OutlinePenToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawOutline(picture, currentWidth() * previewZoom(), selectedColor(0), selectedColor(1));
}

bool OutlinePenToolButton::drawPanel(Canvas& canvas, uint32_t now) {
  bool animating = false;
  const int32_t c = advancePanelAlpha(now, &animating);
  // At alpha 0 nothing is drawn, but the caller still learns whether the fade is running.
  if (c == 0) return animating;
  const float h = swatchBottom() - swatchTop();
  const float r = swatchRadius();
  for (int32_t pair = 0; pair < 2; ++pair) {
    const int32_t first = 2 * pair;
    // The backing follows whichever swatch of the pair has grown more, so one backing serves both.
    const float f = std::max(swatchGrowAt(first, now), swatchGrowAt(first + 1, now));
    // v widens the backing on all four sides and rounds its corners by the same amount; a zero
    // radius would divide by zero.
    const float v = r > 0 ? (f * (h + 4 * f) / r - h) / 2 : 0;
    canvas.drawRoundRect(swatchLeft(first) - v, swatchTop() - v, swatchRight(first + 1) + v, swatchBottom() + v, r + v,
                         (static_cast<DWORD>(c & 0xFF) << 24) | 0x808080, -1.0f, nullptr);
  }
  // The base call stands first because || would skip it, and with it the swatches, whenever
  // animating is already true.
  return PenToolButton::drawPanel(canvas, now) || animating;
}

Ptr<stroke::DrawableStroke> OutlinePenToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::outlineLine(width, height, u, selectedColor(0), selectedColor(1), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
