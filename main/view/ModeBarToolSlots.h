// The tool slots every mode bar shares: up to four pens, the eraser and a third tool
// (the crop tool on the annotation bar, select on the document bars), built from the
// tool list, chosen by slot and driven by the remote app's pen. The bars add their own
// buttons, layout and touch-mode state. UI thread of the bar's window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "main/view/controlbar/TouchModeButton.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/EraserToolButton.h"
#include "platform/view/controlbar/PenToolButton.h"
#include "platform/view/controlbar/ToolButton.h"

namespace main {
namespace view {

class ModeBarToolSlots : public quillora::view::controlbar::ControlBar {
 public:
  using ToolButton = quillora::view::controlbar::ToolButton;
  using PenToolButton = quillora::view::controlbar::PenToolButton;
  using EraserToolButton = quillora::view::controlbar::EraserToolButton;

  static constexpr int32_t kPenSlots = 4;
  // activeToolSlot: pen slots 1 to 4, then these.
  static constexpr int32_t kEraserSlot = 5;
  static constexpr int32_t kThirdSlot = 6;
  static constexpr int32_t kNoSlot = 7;
  // The host's remote operation that reports the current pen.
  static constexpr int32_t kRemotePenReport = 7;

  // The report of getRemotePen: (code 7, kind, colour, width index) -> the host's result.
  using RemoteReport = std::function<int32_t(int32_t code, int32_t kind, int32_t colour, int32_t widthIndex)>;

  void selectTool(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo, int index) override;
  // A full blob replaces the tool list (never adds to it; a blob that does not read keeps
  // the old one) and rebuilds the tool buttons; a bare header re-selects the pen slot of
  // its selected index.
  void applyToolsInfo(const quillora::Bytes& blob) override;

  // The settings changed: the tool buttons repaint.
  void updateViewStyle();
  // 1 to 4: pen slot; 5: the eraser; 6: the third tool; 0: the header's pen again.
  void selectToolSlot(int32_t slot);
  // The hot-key commands every mode bar takes: the header's pen again, pens 1 to 4, the
  // eraser (already current: clear page, then the header's pen again), clear page, undo
  // and redo; Exit closes a window open on the bar, else sends closeAction. TRUE when taken.
  BOOL handleToolCommand(uint32_t id, int32_t closeAction);
  // 1 to 4, 5 or 6 as above; 7 when no tool button is active.
  int32_t activeToolSlot() const { return slotOf(active()); }
  // The remote app's pen: kind (negative: keep), colour 0x00RRGGBB (0: keep), 1-based
  // width level (0 or less: keep). 1 when handled, 0 when refused.
  int32_t setRemotePen(int32_t kind, int32_t colour, int32_t level);
  // Reports the current tool through the remote report; its result (0 without one or
  // before any tool list).
  int32_t getRemotePen();
  void setRemoteReport(RemoteReport report) { remoteReport_ = std::move(report); }

  // slot 0 to 3; null when empty.
  PenToolButton* penSlot(int32_t slot) const { return slot >= 0 && slot < kPenSlots ? penSlots_[slot].get() : nullptr; }
  EraserToolButton* eraserButton() const { return eraser_.get(); }
  const quillora::view::ToolsInfo& toolList() { return tools(); }

  // The colour of an entry's selected colour slot (0 for kinds and slots without one).
  static int32_t toolItemColor(const quillora::view::ToolsInfo::ToolItem* entry);

 protected:
  // thirdKind: the tool-list kind of the third tool (the other of crop and select is
  // never made).
  ModeBarToolSlots(Listener* listener, float heightRatio,
                   std::unique_ptr<quillora::view::controlbar::BarServices> services, uint8_t thirdKind);

  // The third tool's button: for the entry at index, or its default (entry null, index 2).
  virtual std::unique_ptr<ToolButton> makeThirdTool(int32_t index, quillora::view::ToolsInfo::ToolItem* entry) = 0;
  // Whether a tool found by a walk starts applied; by default the list's selected one.
  virtual bool startsApplied(int32_t kind, bool selected) const {
    (void)kind;
    return selected;
  }
  // The touch-mode button that follows the chosen tool; null when the bar has none.
  virtual controlbar::TouchModeButton* toolStateButton() const = 0;
  // Whether the active tool stays active over a rebuild of the tool buttons.
  virtual bool keepsActiveOverRebuild() const { return true; }

  // A tool button chosen: the other tools let go and the touch-mode button learns which
  // kind of tool is current. Anything else is not a tool choice.
  void onClick(Touchable* item, uint32_t now) override;

  ToolButton* thirdTool() const { return third_.get(); }
  // Makes the default tool buttons that are missing: marker pen, eraser, third tool.
  void makeDefaultToolButtons();
  int32_t filledPenSlots() const;
  // 1 to 4, 5, 6 for a tool button; 7 for anything else.
  int32_t slotOf(const Touchable* item) const;
  // The tool buttons in the order they are asked and drawn: pen slots, eraser, third.
  void forEachToolButton(const std::function<void(ToolButton*)>& f) const;
  // Every present tool button but keep is deactivated.
  void deactivateToolsBut(const Touchable* keep, uint32_t now);
  // Deletes the tool buttons (pen buttons may hold popups that call back into the bar).
  void dropToolButtons();
  // The active pen slot or eraser stays active in its rebuilt button (unless the bar
  // keeps no active tool over a rebuild).
  void rebuildToolButtons() { rebuildToolButtons(activeToolSlot()); }

 private:
  struct Position {
    int32_t p;  // list index of the current pen position; -1: none (third tool)
    int32_t k;  // kind of the current tool; -1: unknown
  };

  // noted: the slot that was active before the buttons went.
  void rebuildToolButtons(int32_t noted);
  // One walk over the tool list from start; the pen button it made (or null) in *pen.
  int32_t createNextToolButton(int32_t start, std::unique_ptr<PenToolButton>* pen);
  std::unique_ptr<PenToolButton> makePenButton(quillora::view::ToolsInfo::ToolItem* entry, int32_t index);
  // The first entry at or after index whose kind is a pen's (5 or more); null when none.
  quillora::view::ToolsInfo::ToolItem* penEntryFrom(int32_t index);
  Position currentPosition();
  int32_t remoteOnCurrent(const Position& at, int32_t kind, int32_t colour, int32_t level);

  const uint8_t thirdKind_;
  std::unique_ptr<PenToolButton> penSlots_[kPenSlots];
  std::unique_ptr<EraserToolButton> eraser_;
  std::unique_ptr<ToolButton> third_;
  RemoteReport remoteReport_;
};

}  // namespace view
}  // namespace main
