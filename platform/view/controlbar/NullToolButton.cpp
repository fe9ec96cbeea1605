/*
 * Applies the entry by marking the button active and sending the bar a one-byte tool id with an
 * empty line. Its pictures are laid out from the size alone, as there is no panel to place.
 */
#include "platform/view/controlbar/NullToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

NullToolButton::NullToolButton(ControlBar* bar, int32_t index) : PenToolButton(bar, index, 1037, 1038) {}

void NullToolButton::layoutPictures(float panelLeft, float panelWidth, int32_t size) {
  renderPictures(1037, 1038, size);
}

void NullToolButton::applyTool(uint32_t now, int32_t) {
  activate(now);
  const uint8_t kind = ToolsInfo::kNoAction;
  bar()->updateTool(Bytes(&kind, 1), Bytes(), index(), 0, 0);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
