/*
 * Ties the shared pen button to an airbrush item: the constructor takes the item's values in,
 * writeItem puts them back, and the line bytes carry the fog value held between.
 */
#include "platform/view/controlbar/AirbrushToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

AirbrushToolButton::AirbrushToolButton(ControlBar* bar, int32_t index, ToolsInfo::AirbrushItem* item)
    : PenButton(bar, index, 1135, 1136, ToolsInfo::kAirbrush) {
  if (!item) return;
  copyPenItem(*item);
  // Index 3 lies past the three swatches of colorSlots(), so a tap cannot select it.
  fogValue_ = item->colors[3];
}

Bytes AirbrushToolButton::toolId() const { return toolIdOf(0x0E, 0); }

Bytes AirbrushToolButton::lineInfo(float w, DWORD c) { return stroke::FogLineInfo::toBytes(w, c, fogValue_); }

void AirbrushToolButton::drawPreview(bitmap::wBitmap32* picture) {
  const float width = currentWidth();
  preview::drawAirbrush(picture, width * previewZoom(), width, selectedColor(0));
}

void AirbrushToolButton::writeItem(ToolsInfo::ToolItem* item) const {
  // Unchecked cast: the caller must pass an AirbrushItem.
  auto* pen = static_cast<ToolsInfo::AirbrushItem*>(item);
  writePenItem(*pen);
  pen->colors[3] = fogValue_;
}

Ptr<stroke::DrawableStroke> AirbrushToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  // Undoes the zoom that drawPreview multiplies in: u 10 at zoom 2 gives width 5. A zoom of 0 or
  // less leaves u undivided.
  return preview::airbrushLine(width, height, u, previewZoom() > 0 ? u / previewZoom() : u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
