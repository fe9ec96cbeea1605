/*
 * Supplies what PenButton needs for the watercolor brush: its own tool id and its own preview and
 * sample drawing, while the line record is an ordinary solid one.
 */
#include "platform/view/controlbar/WatercolorBrushToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

WatercolorBrushToolButton::WatercolorBrushToolButton(ControlBar* bar, int32_t index, ToolsInfo::WatercolorBrushItem* item)
    : PenButton(bar, index, 1137, 1138, ToolsInfo::kWatercolorBrush) {
  if (item) copyPenItem(*item);
}

Bytes WatercolorBrushToolButton::toolId() const { return toolIdOf(0x11, 0); }

// The watercolor look is not part of this record, which holds just what SolidLineInfo makes of w
// and c.
Bytes WatercolorBrushToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void WatercolorBrushToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawWatercolor(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> WatercolorBrushToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::watercolorLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
