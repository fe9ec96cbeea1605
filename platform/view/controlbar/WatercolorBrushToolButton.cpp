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

Bytes WatercolorBrushToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void WatercolorBrushToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawWatercolor(picture, currentWidth() * previewZoom(), selectedColor(0));
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
