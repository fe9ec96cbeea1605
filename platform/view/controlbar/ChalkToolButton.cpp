/*
 * A pen button whose preview and line sample are drawn as chalk, while its line info is written as
 * a solid line of the given width and colour.
 */
#include "platform/view/controlbar/ChalkToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

ChalkToolButton::ChalkToolButton(ControlBar* bar, int32_t index, ToolsInfo::ChalkItem* item)
    : PenButton(bar, index, 1125, 1126, ToolsInfo::kChalk) {
  // With a null item the button keeps what the PenButton constructor set up.
  if (item) copyPenItem(*item);
}

Bytes ChalkToolButton::toolId() const { return toolIdOf(0x0A, 700); }

Bytes ChalkToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void ChalkToolButton::drawPreview(bitmap::wBitmap32* picture) {
  // The width is scaled by the preview zoom here, whereas lineSample passes on its u unscaled.
  preview::drawChalk(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> ChalkToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::chalkLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
