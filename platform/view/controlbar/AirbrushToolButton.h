// The airbrush: a fog line whose third word, the fog value, the button carries from its
// AirbrushItem (the item's fourth colour word) and writes back. Three colour swatches.
// UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class AirbrushToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths, fog 0).
  AirbrushToolButton(ControlBar* bar, int32_t index, ToolsInfo::AirbrushItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;
  float minWidth() const override { return 0.2f; }
  int32_t colorSlots() const override { return 3; }
  uint32_t fogValue() const { return fogValue_; }

 protected:
  // Slots 0..2 and the fog value as the fourth colour.
  void writeItem(ToolsInfo::ToolItem* item) const override;

 private:
  uint32_t fogValue_ = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
