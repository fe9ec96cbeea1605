// The annotation view's bar: close, undo and redo at each end, the touch-mode button
// near the right end (while palm handling is on), and in the middle up to four pens, the
// eraser and the crop tool, whose panels open in the gap between the eraser and the crop
// button. Its window is an owned layered tool popup of the view, as large as the view;
// only the band and the open popups are presented. UI thread of the view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "main/view/HistoryModeBar.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/CropToolButton.h"

namespace main {
namespace view {

class CInstantModeControlBar : public HistoryModeBar {
  DECLARE_DYNAMIC(CInstantModeControlBar)

 public:
  using CropToolButton = quillora::view::controlbar::CropToolButton;

  // activeToolSlot and selectToolSlot: the crop tool's slot.
  static constexpr int32_t kCropSlot = kThirdSlot;

  // listener: the view, not owned, outlives the bar. heightRatio: the band's share of the
  // window's height. cropMode: the crop tool, not the selected pen, starts as the tool.
  CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode);
  // The same on a clock of the caller's (tests), not owned.
  CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode, quillora::gui::AnimationClock& clock);

  // The bar's window: a layered, non-activating, topmost tool popup owned by owner, over
  // rect (screen); shown, with nothing drawn until setBounds. FALSE when the system refuses.
  BOOL create(CWnd* owner, const RECT& rect);
  // Puts the window back on top of its owner, not activated, not moved: Wine stacks a
  // topmost owner that was clicked above its own topmost bar (Windows keeps owned
  // windows above their owner, so there it changes nothing). The view calls it when it
  // is activated. FALSE without a window or when the system refuses.
  BOOL raiseAboveOwner();

  // A hot-key command: the tool slots' (Exit closes the group) and "Select Crop". TRUE
  // when it is one of the bar's.
  BOOL handleCommand(uint32_t id);

  // Leaves crop mode first.
  void reloadTools() override;

  CropToolButton* cropButton() const { return static_cast<CropToolButton*>(thirdTool()); }
  BOOL cropMode() const { return cropMode_; }

 protected:
  void buildButtons() override;
  std::unique_ptr<ToolButton> makeThirdTool(int32_t index, quillora::view::ToolsInfo::ToolItem* entry) override;
  // In crop mode the crop tool starts applied and nothing else; otherwise the selected one.
  bool startsApplied(int32_t kind, bool selected) const override;

 private:
  BOOL cropMode_;
};

}  // namespace view
}  // namespace main
