// The annotation view's bar: close, undo and redo at each end, the touch-mode button
// near the right end (while palm handling is on), and in the middle up to four pens, the
// eraser and the crop tool, whose panels open in the gap between the eraser and the crop
// button. Its window is an owned layered tool popup of the view, as large as the view;
// only the band and the open popups are presented. UI thread of the view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/ModeBarToolSlots.h"
#include "main/view/controlbar/TouchModeButton.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {

class CInstantModeControlBar : public CWnd, public ModeBarToolSlots {
  DECLARE_DYNAMIC(CInstantModeControlBar)

 public:
  using PushButton = quillora::view::controlbar::PushButton;
  using CropToolButton = quillora::view::controlbar::CropToolButton;
  using TouchModeButton = controlbar::TouchModeButton;

  static constexpr int32_t kClosePicture = 1002;
  static constexpr int32_t kRedoPicture = 1003;
  static constexpr int32_t kUndoPicture = 1004;
  static constexpr int32_t kCloseAction = 1;
  static constexpr int32_t kUndoAction = 101;
  static constexpr int32_t kRedoAction = 102;
  // activeToolSlot and selectToolSlot: the crop tool's slot.
  static constexpr int32_t kCropSlot = kThirdSlot;

  // listener: the view, not owned, outlives the bar. heightRatio: the band's share of the
  // window's height. cropMode: the crop tool, not the selected pen, starts as the tool.
  CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode);
  // The same on a clock of the caller's (tests), not owned.
  CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode, quillora::gui::AnimationClock& clock);
  // Destroys a window still there, then deletes the buttons in member order.
  ~CInstantModeControlBar() override;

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

  void reloadTools() override;
  void setTouchMode(uint8_t mode) override;
  void setTouchSizes(float palmSize, float defaultPalmSize) override;
  void onDocumentChanged(int32_t change) override;

  PushButton* closeLeftButton() const { return closeLeft_.get(); }
  PushButton* closeRightButton() const { return closeRight_.get(); }
  PushButton* undoLeftButton() const { return undoLeft_.get(); }
  PushButton* undoRightButton() const { return undoRight_.get(); }
  PushButton* redoLeftButton() const { return redoLeft_.get(); }
  PushButton* redoRightButton() const { return redoRight_.get(); }
  TouchModeButton* touchModeButton() const { return touchMode_.get(); }
  CropToolButton* cropButton() const { return static_cast<CropToolButton*>(thirdTool()); }
  BOOL cropMode() const { return cropMode_; }

 protected:
  void buildButtons() override;
  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  Touchable* hitTest(float x, float y, uint32_t now) override;
  TouchModeButton* toolStateButton() const override { return touchMode_.get(); }
  std::unique_ptr<ToolButton> makeThirdTool(int32_t index, quillora::view::ToolsInfo::ToolItem* entry) override;
  // In crop mode the crop tool starts applied and nothing else; otherwise the selected one.
  bool startsApplied(int32_t kind, bool selected) const override;

  void OnDestroy();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  // The buttons in drawing and hit order, present or not.
  void orderedItems(Touchable* items[13]) const;
  // The screen point of a client point.
  CPoint toScreen(CPoint point) const;

  std::unique_ptr<PushButton> closeLeft_;
  std::unique_ptr<PushButton> closeRight_;
  std::unique_ptr<PushButton> undoLeft_;
  std::unique_ptr<PushButton> undoRight_;
  std::unique_ptr<PushButton> redoLeft_;
  std::unique_ptr<PushButton> redoRight_;
  std::unique_ptr<TouchModeButton> touchMode_;
  BOOL cropMode_;
};

}  // namespace view
}  // namespace main
