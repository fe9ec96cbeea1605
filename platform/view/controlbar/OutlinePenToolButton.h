// The outline pen: a core line of the chosen colour in a band of its paired colour (slots
// 0 and 1 pair, as do 2 and 3), shown as two pairs of swatches on grey backings. Its
// settings come from an OutlinePenItem. UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class OutlinePenToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths).
  OutlinePenToolButton(ControlBar* bar, int32_t index, ToolsInfo::OutlinePenItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;
  float minWidth() const override { return 0.3f; }
  // which 1: the paired slot of the chosen one; else the chosen one.
  DWORD selectedColor(int32_t which) override;
  // The pairs' grey backings behind the swatches.
  bool drawPanel(Canvas& canvas, uint32_t now) override;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
