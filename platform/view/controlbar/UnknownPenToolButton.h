// The plain pen (tool-list kind 9): a solid line of the normal pen. Its settings come from a
// UnknownPenItem of the bar's tool list. UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class UnknownPenToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths).
  UnknownPenToolButton(ControlBar* bar, int32_t index, ToolsInfo::UnknownPenItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
