/*
 * Fits the highlighter into PenButton by supplying its tool id, a line info of width and colour,
 * and the plain pen's renderer for its samples.
 */
#include "platform/view/controlbar/HighlighterToolButton.h"

#include "platform/stroke/engine/LineInfo.h"
#include "platform/view/controlbar/PenPreview.h"

namespace quillora {
namespace view {
namespace controlbar {

HighlighterToolButton::HighlighterToolButton(ControlBar* bar, int32_t index, ToolsInfo::HighlighterItem* item)
    : PenButton(bar, index, 1048, 1049, ToolsInfo::kHighlighter) {
  // Without an item the base class defaults stay in place.
  if (item) copyPenItem(*item);
}

Bytes HighlighterToolButton::toolId() const { return toolIdOf(0x09, 0); }

Bytes HighlighterToolButton::lineInfo(float w, DWORD c) { return stroke::SolidLineInfo::toBytes(w, c); }

void HighlighterToolButton::drawPreview(bitmap::wBitmap32* picture) {
  // The width is multiplied by the preview zoom, so the sample thickens as that zoom grows.
  preview::drawPlain(picture, currentWidth() * previewZoom(), selectedColor(0));
}

Ptr<stroke::DrawableStroke> HighlighterToolButton::lineSample(float u, int32_t width, int32_t height,
                                                  const preview::Wave& wave, const IRect& row) {
  // Here u is passed on unscaled, unlike the width in drawPreview().
  return preview::plainLine(width, height, u, selectedColor(0), wave, row);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
