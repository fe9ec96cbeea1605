/*
 * Fits the indicator into PenButton, adding a duration that travels from the tool item into the
 * line info and back. The constructor and writeItem() mirror each other, so a field added to one
 * belongs in the other as well.
 */
#include "platform/view/controlbar/IndicatorToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

IndicatorToolButton::IndicatorToolButton(ControlBar* bar, int32_t index, ToolsInfo::IndicatorItem* item)
    : PenButton(bar, index, 1093, 1094, ToolsInfo::kIndicator) {
  if (!item) return;
  setSelectedColorIndex(item->state[0]);
  setSelectedWidthIndexValue(item->state[1]);
  // Two colours are copied, matching colorSlots().
  colorsToSet()[0] = item->colors[0];
  colorsToSet()[1] = item->colors[1];
  duration_ = item->duration;
  for (int i = 0; i < kWidths; ++i) widthsToSet()[i] = item->widths[i];
}

Bytes IndicatorToolButton::toolId() const { return toolIdOf(0x07, 0); }

Bytes IndicatorToolButton::lineInfo(float w, DWORD c) {
  // The duration goes out with the width and colour, so a line info built later carries the same
  // value.
  return stroke::VolatileSolidLineInfo::toBytes(w, c, static_cast<uint32_t>(duration_));
}

void IndicatorToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawPlain(picture, currentWidth() * previewZoom(), selectedColor(0));
}

void IndicatorToolButton::writeItem(ToolsInfo::ToolItem* item) const {
  // The cast is unchecked: the caller must pass an IndicatorItem.
  auto* indicator = static_cast<ToolsInfo::IndicatorItem*>(item);
  // Narrowed to a byte, so an index of -1 is stored as 0xFF.
  indicator->state[0] = static_cast<uint8_t>(selectedColorIndex());
  indicator->state[1] = static_cast<uint8_t>(selectedWidthIndexValue());
  indicator->colors[0] = colors()[0];
  indicator->colors[1] = colors()[1];
  indicator->duration = duration_;
  for (int i = 0; i < kWidths; ++i) indicator->widths[i] = widths()[i];
}

Ptr<stroke::DrawableStroke> IndicatorToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::plainLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
