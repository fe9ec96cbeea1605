// The highlighter: the normal pen's solid line at alpha 0x80, released at once. Its settings come from a
// HighlighterItem of the bar's tool list. UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class HighlighterToolButton : public PenButton {
 public:
  // item: may be null (no colour or width slot chosen, the default widths).
  HighlighterToolButton(ControlBar* bar, int32_t index, ToolsInfo::HighlighterItem* item);

  Bytes toolId() const override;
  Bytes lineInfo(float w, DWORD c) override;
  void drawPreview(bitmap::wBitmap32* picture) override;
  Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                         const IRect& row) override;

 protected:
  // Alpha 0x80 whatever the stored top byte.
  DWORD colorAlpha() const override { return 0x80000000; }
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
