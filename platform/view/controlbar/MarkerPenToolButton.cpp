/*
 * Supplies what sets the marker pen apart from the other pens: its pictures, tool id, solid line
 * info and the two renderers for its samples. The shared code applies the pen through toolId() and
 * lineInfo(), while both samples take selectedColor(0), so they follow the chosen swatch.
 */
#include "platform/view/controlbar/MarkerPenToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

MarkerPenToolButton::MarkerPenToolButton(ControlBar* bar, int32_t index, ToolsInfo::MarkerPenItem* item)
    : PenButton(bar, index, 1012, 1013, ToolsInfo::kMarkerPen) {
  // Without an item the widths stay those the base constructor took from the default item.
  if (item) copyPenItem(*item);
}

Bytes MarkerPenToolButton::toolId() const { return toolIdOf(0x0B, 700); }

Bytes MarkerPenToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void MarkerPenToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawMarker(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> MarkerPenToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::markerLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
