// The "No action" entry of the tool list: choosing it hands the view the tool id {8} and
// no line; it has no colours, widths or panel. UI thread of the bar.
#pragma once

#include "platform/view/controlbar/PenToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class NullToolButton : public PenToolButton {
 public:
  NullToolButton(ControlBar* bar, int32_t index);

  // The pictures and the button, no panel or width box.
  void refresh() override {}
  void onChanged(int32_t) override {}
  bool toItem(int32_t, ToolsInfo::ToolItem*) override { return false; }
  // Active, then the bar's updateTool with {8}, no line, state bytes 0 and 0.
  void applyTool(uint32_t now, int32_t quiet) override;
  bool selectWidth(int32_t) override { return false; }
  bool drawPanel(Canvas&, uint32_t) override { return false; }
  bool hitPanel(float, float, int32_t, uint32_t) override { return false; }
  DWORD selectedColor(int32_t) override { return 0; }
  void drawPreview(bitmap::wBitmap32*) override {}

 protected:
  void layoutPictures(float panelLeft, float panelWidth, int32_t size) override;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
