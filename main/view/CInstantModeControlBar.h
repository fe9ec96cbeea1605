// The annotation view's bar: close, undo and redo at each end, the touch-mode button
// near the right end (while palm handling is on), and in the middle up to four pens, the
// eraser and the crop tool, whose panels open in the gap between the eraser and the crop
// button. Its window is an owned layered tool popup of the view, as large as the view;
// only the band and the open popups are presented. UI thread of the view.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/controlbar/TouchModeButton.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/CropToolButton.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/PenToolButton.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {

class CInstantModeControlBar : public CWnd, public quillora::view::controlbar::ControlBar {
  DECLARE_DYNAMIC(CInstantModeControlBar)

 public:
  using PushButton = quillora::view::controlbar::PushButton;
  using PenToolButton = quillora::view::controlbar::PenToolButton;
  using EraserToolButton = quillora::view::controlbar::EraserToolButton;
  using CropToolButton = quillora::view::controlbar::CropToolButton;
  using TouchModeButton = controlbar::TouchModeButton;

  static constexpr int32_t kClosePicture = 1002;
  static constexpr int32_t kRedoPicture = 1003;
  static constexpr int32_t kUndoPicture = 1004;
  static constexpr int32_t kCloseAction = 1;
  static constexpr int32_t kUndoAction = 101;
  static constexpr int32_t kRedoAction = 102;
  static constexpr int32_t kPenSlots = 4;
  // activeToolSlot: pen slots 1 to 4, then these.
  static constexpr int32_t kEraserSlot = 5;
  static constexpr int32_t kCropSlot = 6;
  static constexpr int32_t kNoSlot = 7;
  // The host's remote operation that reports the current pen.
  static constexpr int32_t kRemotePenReport = 7;

  // The report of getRemotePen: (code 7, kind, colour, width index) -> the host's result.
  using RemoteReport = std::function<int32_t(int32_t code, int32_t kind, int32_t colour, int32_t widthIndex)>;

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

  void selectTool(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo, int index) override;
  // A full blob replaces the tool list (never adds to it) and rebuilds the tool buttons;
  // a bare header re-selects the pen slot of its selected index.
  void applyToolsInfo(const quillora::Bytes& blob) override;
  void reloadTools() override;
  void setTouchMode(uint8_t mode) override;
  void setTouchSizes(float palmSize, float defaultPalmSize) override;
  void onDocumentChanged(int32_t change) override;

  // The settings changed: the tool buttons repaint.
  void updateViewStyle();
  // 1 to 4: pen slot; 5: the eraser; 6: the crop tool; 0: the header's pen again.
  void selectToolSlot(int32_t slot);
  // 1 to 4, 5 or 6 as above; 7 when no tool button is active.
  int32_t activeToolSlot() const;
  // The remote app's pen: kind (negative: keep), colour 0x00RRGGBB (0: keep), 1-based
  // width level (0 or less: keep). 1 when handled, 0 when refused.
  int32_t setRemotePen(int32_t kind, int32_t colour, int32_t level);
  // Reports the current tool through the remote report; its result (0 without one or
  // before any tool list).
  int32_t getRemotePen();
  void setRemoteReport(RemoteReport report) { remoteReport_ = std::move(report); }

  PushButton* closeLeftButton() const { return closeLeft_.get(); }
  PushButton* closeRightButton() const { return closeRight_.get(); }
  PushButton* undoLeftButton() const { return undoLeft_.get(); }
  PushButton* undoRightButton() const { return undoRight_.get(); }
  PushButton* redoLeftButton() const { return redoLeft_.get(); }
  PushButton* redoRightButton() const { return redoRight_.get(); }
  TouchModeButton* touchModeButton() const { return touchMode_.get(); }
  // slot 0 to 3; null when empty.
  PenToolButton* penSlot(int32_t slot) const { return slot >= 0 && slot < kPenSlots ? penSlots_[slot].get() : nullptr; }
  EraserToolButton* eraserButton() const { return eraser_.get(); }
  CropToolButton* cropButton() const { return crop_.get(); }
  BOOL cropMode() const { return cropMode_; }
  const quillora::view::ToolsInfo& toolList() { return tools(); }

  // The colour of an entry's selected colour slot (0 for kinds and slots without one).
  static int32_t toolItemColor(const quillora::view::ToolsInfo::ToolItem* entry);

 protected:
  void buildButtons() override;
  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  Touchable* hitTest(float x, float y, uint32_t now) override;
  void onClick(Touchable* item, uint32_t now) override;

  void OnDestroy();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);

  DECLARE_MESSAGE_MAP()

 private:
  struct Position {
    int32_t p;  // list index of the current pen position; -1: none (crop)
    int32_t k;  // kind of the current tool; -1: unknown
  };

  void rebuildToolButtons();
  // One walk over the tool list from start; the pen button it made (or null) in *pen.
  int32_t createNextToolButton(int32_t start, std::unique_ptr<PenToolButton>* pen);
  std::unique_ptr<PenToolButton> makePenButton(const quillora::view::ToolsInfo::ToolItem* entry, int32_t index);
  // The first entry at or after index whose kind is a pen's (5 or more); null when none.
  quillora::view::ToolsInfo::ToolItem* penEntryFrom(int32_t index);
  Position currentPosition();
  int32_t remoteOnCurrent(const Position& at, int32_t kind, int32_t colour, int32_t level);
  // The buttons in drawing and hit order, present or not.
  void orderedItems(Touchable* items[13]) const;
  // Every present tool button (pens, eraser, crop) but keep is deactivated.
  void deactivateToolsBut(Touchable* keep, uint32_t now);
  // The screen point of a client point.
  CPoint toScreen(CPoint point) const;

  std::unique_ptr<PushButton> closeLeft_;
  std::unique_ptr<PushButton> closeRight_;
  std::unique_ptr<PushButton> undoLeft_;
  std::unique_ptr<PushButton> undoRight_;
  std::unique_ptr<PushButton> redoLeft_;
  std::unique_ptr<PushButton> redoRight_;
  std::unique_ptr<TouchModeButton> touchMode_;
  std::unique_ptr<PenToolButton> penSlots_[kPenSlots];
  std::unique_ptr<EraserToolButton> eraser_;
  std::unique_ptr<CropToolButton> crop_;
  BOOL cropMode_;
  RemoteReport remoteReport_;
};

}  // namespace view
}  // namespace main
