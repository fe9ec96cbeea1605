// The indicator: strokes that fade, a volatile solid line of the normal pen whose third
// word is the IndicatorItem's duration, carried and written back. Two colour swatches.
// UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class IndicatorToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths, duration 0).
  IndicatorToolButton(ControlBar* bar, int32_t index, ToolsInfo::IndicatorItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;
  int32_t colorSlots() const override { return 2; }
  int32_t duration() const { return duration_; }

 protected:
  void writeItem(ToolsInfo::ToolItem* item) const override;

 private:
  int32_t duration_ = 0;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
