// What the annotation bars share: a window of their own, close, undo and redo at each
// end, the tool slots in the middle and the touch-mode button (while palm handling is
// on). Each bar adds its window flags, the third tool and where the touch-mode button
// and the third tool go. UI thread of the bar's window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/ModeBarToolSlots.h"
#include "main/view/controlbar/TouchModeButton.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {

class HistoryModeBar : public CWnd, public ModeBarToolSlots {
 public:
  using PushButton = quillora::view::controlbar::PushButton;
  using TouchModeButton = controlbar::TouchModeButton;

  static constexpr int32_t kClosePicture = 1002;
  static constexpr int32_t kRedoPicture = 1003;
  static constexpr int32_t kUndoPicture = 1004;
  static constexpr int32_t kCloseAction = 1;
  static constexpr int32_t kUndoAction = 101;
  static constexpr int32_t kRedoAction = 102;

  // Destroys a window still there, then deletes the buttons in member order.
  ~HistoryModeBar() override;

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

 protected:
  // Where the middle goes: the eraser's left edge and the tool panels' span.
  struct MiddleLayout {
    int32_t eraserLeft;
    float panelLeft;
    float panelWidth;
  };

  // listener: the view, not owned, outlives the bar. heightRatio: the band's share of the
  // window's height. thirdKind: as for the tool slots.
  HistoryModeBar(Listener* listener, float heightRatio, uint8_t thirdKind);
  // The same on a clock of the caller's (tests), not owned.
  HistoryModeBar(Listener* listener, float heightRatio, uint8_t thirdKind, quillora::gui::AnimationClock& clock);

  // Makes the buttons that are missing; the touch-mode button starts in crop mode when
  // touchCrop.
  void makeButtons(BOOL touchCrop);
  // Lays out the end pairs, the pens and the eraser over the current width.
  MiddleLayout layoutEndsAndTools();

  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  Touchable* hitTest(float x, float y, uint32_t now) override;
  TouchModeButton* toolStateButton() const override { return touchMode_.get(); }

  void OnDestroy();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  static constexpr int kItems = 13;
  // The buttons in drawing and hit order, present or not.
  void orderedItems(Touchable* items[kItems]) const;
  // The screen point of a client point.
  CPoint toScreen(CPoint point) const;

  std::unique_ptr<PushButton> closeLeft_;
  std::unique_ptr<PushButton> closeRight_;
  std::unique_ptr<PushButton> undoLeft_;
  std::unique_ptr<PushButton> undoRight_;
  std::unique_ptr<PushButton> redoLeft_;
  std::unique_ptr<PushButton> redoRight_;
  std::unique_ptr<TouchModeButton> touchMode_;
};

}  // namespace view
}  // namespace main
