// The bar of the full-screen note pages: a layered popup as large as the group window
// with the logo and record buttons at the left, undo and redo on both sides, the
// touch-mode and close buttons at the right, and between them up to four pen buttons,
// the eraser and the select tool (whose panels open in the gap between the two). It
// also takes the hot-key commands of pens, eraser, undo, redo, print and exit.
// UI thread of its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "classlib/wnd/CWnd.h"
#include "main/view/BoardMenuHost.h"
#include "main/view/ModeBarToolSlots.h"
#include "main/view/controlbar/QuilloraButton.h"
#include "main/view/controlbar/RecordButton.h"
#include "main/view/controlbar/TouchModeButton.h"
#include "platform/view/controlbar/PushButton.h"
#include "platform/view/controlbar/SelectToolButton.h"

namespace main {
namespace view {

using controlbar::QuilloraButton;
using controlbar::RecordButton;
using controlbar::TouchModeButton;

class CMainControlBar : public CWnd, public ModeBarToolSlots {
 public:
  using ControlBar = quillora::view::controlbar::ControlBar;

  // The hot-key commands the bar takes.
  enum Command : uint32_t {
    kSelectPen = 32787,  // 32788 .. 32791: pens 1 to 4
    kSelectEraser = 32792,
    kEraserAll = 32793,
    kExit = 32795,
    kUndo = 32796,
    kRedo = 32798,
    kPrint = 32844,
  };
  static constexpr uint32_t kRecordingBits = 0xC0000000u;

  // The bar scale of a screen rectangle: 1012.5 / its shorter side, as for 720 pixels
  // below that.
  static float barScale(const RECT& rect);

  // listener: the group's, not owned. Services on this window.
  CMainControlBar(Listener* listener, float heightRatio);
  // With other services (tests: memory surfaces, a hand-set clock).
  CMainControlBar(Listener* listener, float heightRatio, std::unique_ptr<quillora::view::controlbar::BarServices> services);
  ~CMainControlBar() override;

  // The topmost layered popup, at (0, 0, 1, 1) until placed.
  virtual BOOL create(CWnd* owner);

  void reloadTools() override;
  void setTouchMode(uint8_t mode) override;
  void setTouchSizes(float palmSize, float defaultPalmSize) override;
  void onDocumentChanged(int32_t change) override;
  void setRecordState(int32_t stateWord, int32_t tick, int32_t recordingHere) override;

  // A hot-key command: TRUE when it is one of the bar's.
  BOOL handleCommand(uint32_t id);
  // Tool slots (selectToolSlot, activeToolSlot, setRemotePen, getRemotePen): the slot of
  // the select tool is 6.

  // Whether the touch-mode button is made: the profile's "PalmSize"\"Use" unless set.
  void setPalmSizeUse(int32_t use) { palmSizeUse_ = use; }

  QuilloraButton* mainMenuButton() const { return mainMenuButton_.get(); }
  RecordButton* recordButton() const { return recordButton_.get(); }
  quillora::view::controlbar::PushButton* undoLeftButton() const { return undoLeft_.get(); }
  quillora::view::controlbar::PushButton* redoLeftButton() const { return redoLeft_.get(); }
  quillora::view::controlbar::PushButton* undoRightButton() const { return undoRight_.get(); }
  quillora::view::controlbar::PushButton* redoRightButton() const { return redoRight_.get(); }
  quillora::view::controlbar::PushButton* closeButton() const { return closeButton_.get(); }
  TouchModeButton* touchModeButton() const { return touchModeButton_.get(); }
  quillora::view::controlbar::SelectToolButton* selectButton() const {
    return static_cast<quillora::view::controlbar::SelectToolButton*>(thirdTool());
  }
  uint32_t recordingState() const { return recordingState_; }

 protected:
  // The windowed bar's ways: no active tool after a rebuild, a reload without traces.
  void setWindowed() { windowed_ = true; }
  bool windowed() const { return windowed_; }

  void buildButtons() override;
  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  ControlBar::Touchable* hitTest(float x, float y, uint32_t now) override;
  TouchModeButton* toolStateButton() const override { return touchModeButton_.get(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::unique_ptr<ToolButton> makeThirdTool(int32_t index, quillora::view::ToolsInfo::ToolItem* entry) override;
  bool keepsActiveOverRebuild() const override { return !windowed_; }

 private:
  bool recordingShown() const { return (recordingState_ & kRecordingBits) != 0; }
  void layoutButtons();

  std::unique_ptr<QuilloraButton> mainMenuButton_;
  uint32_t recordingState_ = 0;
  std::unique_ptr<RecordButton> recordButton_;
  std::unique_ptr<quillora::view::controlbar::PushButton> undoLeft_, undoRight_, redoLeft_, redoRight_;
  std::unique_ptr<TouchModeButton> touchModeButton_;
  std::unique_ptr<quillora::view::controlbar::PushButton> closeButton_;
  int32_t recordingHere_ = 1;
  int32_t palmSizeUse_ = -1;  // -1: read the profile
  bool windowed_ = false;
  controlbar::BoardMenuHost menuHost_{this};
};

}  // namespace view
}  // namespace main
