// The bar of a split annotation pane: one pen (the first pen of the pane's tool list,
// its colour the pane's own) and the eraser in one centred block, their panels opening
// to the right of them. Select entries of the list are traced and skipped, crop entries
// skipped silently; later pens never show. Its window is a topmost layered tool popup
// owned by the pane, as large as the pane. UI thread of the pane.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/ModeBarToolSlots.h"

namespace main {
namespace view {

class CSplitInstantControlBar : public CWnd, public ModeBarToolSlots {
 public:
  // listener: the pane, not owned, outlives the bar. Services on this window.
  CSplitInstantControlBar(Listener* listener, float heightRatio);
  // With other services (tests: memory surfaces, a hand-set clock).
  CSplitInstantControlBar(Listener* listener, float heightRatio,
                          std::unique_ptr<quillora::view::controlbar::BarServices> services);
  ~CSplitInstantControlBar() override;

  // The topmost layered tool popup owned by owner, at (0, 0, 1, 1) until placed.
  BOOL create(CWnd* owner);

  void reloadTools() override;
  void setTouchMode(uint8_t) override {}
  void setTouchSizes(float, float) override {}
  void onDocumentChanged(int32_t change) override;

  // The one pen shown; null before the buttons are made.
  PenToolButton* penButton() const { return penSlot(0); }

 protected:
  void buildButtons() override;
  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  Touchable* hitTest(float x, float y, uint32_t now) override;
  controlbar::TouchModeButton* toolStateButton() const override { return nullptr; }
  // Crop entries make no button.
  std::unique_ptr<ToolButton> makeThirdTool(int32_t, quillora::view::ToolsInfo::ToolItem*) override { return nullptr; }
  bool startsApplied(int32_t kind, bool selected) const override {
    return kind != quillora::view::ToolsInfo::kCrop && selected;
  }
  bool keepsActiveOverRebuild() const override { return false; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace view
}  // namespace main
