/*
 * Supplies what PenButton needs for the plain pen: its tool id, a solid line record, and the
 * drawings of its preview and width sample, both in selectedColor(0).
 */
#include "platform/view/controlbar/UnknownPenToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

UnknownPenToolButton::UnknownPenToolButton(ControlBar* bar, int32_t index, ToolsInfo::UnknownPenItem* item)
    : PenButton(bar, index, 1007, 1006, ToolsInfo::kPlainPen) {
  // Without an item the settings made by the PenButton constructor stay in place.
  if (item) copyPenItem(*item);
}

Bytes UnknownPenToolButton::toolId() const { return toolIdOf(0x09, 700); }

Bytes UnknownPenToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void UnknownPenToolButton::drawPreview(bitmap::wBitmap32* picture) {
  // The current width is zoomed here, whereas lineSample passes its u on unscaled.
  preview::drawPlain(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> UnknownPenToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  return preview::plainLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
