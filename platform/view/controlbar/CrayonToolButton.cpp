/*
 * Gives the shared pen button its crayon tool id, its solid-line bytes and its two pictures, a
 * button preview and a line sample. Both pictures take their colour from selectedColor(0), so they
 * follow the colour chosen on the button.
 */
#include "platform/view/controlbar/CrayonToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

CrayonToolButton::CrayonToolButton(ControlBar* bar, int32_t index, ToolsInfo::CrayonItem* item)
    : PenButton(bar, index, 1129, 1130, ToolsInfo::kCrayon) {
  // Without an item the state set up by PenButton stands.
  if (item) copyPenItem(*item);
}

Bytes CrayonToolButton::toolId() const { return toolIdOf(0x0D, 700); }

Bytes CrayonToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void CrayonToolButton::drawPreview(bitmap::wBitmap32* picture) {
  preview::drawCrayon(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> CrayonToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::crayonLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
