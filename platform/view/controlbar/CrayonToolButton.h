// The crayon: a solid line drawn with the crayon's grain. Its settings come from a
// CrayonItem of the bar's tool list. UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class CrayonToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths).
  CrayonToolButton(ControlBar* bar, int32_t index, ToolsInfo::CrayonItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
