/*
 * Turns a tool list into a mode bar's tool buttons and keeps the list, the active button and the
 * touch-mode button in step. A full blob goes from applyToolsInfo to rebuildToolButtons, which
 * makes defaults and then lets createNextToolButton walk the list; a bare header only picks among
 * the buttons that exist. Bare headers and slot choices both end in onClick, which releases the
 * other tools and sets the touch mode. A remote request first finds the current position, then
 * adjusts the button there or replaces the list entry.
 */
#include "main/view/ModeBarToolSlots.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "main/view/ViewHotkeys.h"
#include "platform/Log.h"
#include "platform/view/controlbar/AirbrushToolButton.h"
#include "platform/view/controlbar/ChalkToolButton.h"
#include "platform/view/controlbar/CrayonToolButton.h"
#include "platform/view/controlbar/HighlighterToolButton.h"
#include "platform/view/controlbar/IndicatorToolButton.h"
#include "platform/view/controlbar/MarkerPenToolButton.h"
#include "platform/view/controlbar/NullToolButton.h"
#include "platform/view/controlbar/OutlinePenToolButton.h"
#include "platform/view/controlbar/UnknownPenToolButton.h"
#include "platform/view/controlbar/WatercolorBrushToolButton.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

namespace {

// The item's class is checked: a wrong one gives the pen's defaults, never a bad cast.
template <typename Button, typename Item>
std::unique_ptr<cb::PenToolButton> penOf(cb::ControlBar* bar, int32_t index, ToolsInfo::ToolItem* item) {
  return std::make_unique<Button>(bar, index, dynamic_cast<Item*>(item));
}

const char* unusedToolTrace(uint8_t kind) {
  return kind == ToolsInfo::kSelect ? "Don't use Select-Tool" : "Don't use Crop-Tool";
}

}  // namespace

ModeBarToolSlots::ModeBarToolSlots(Listener* listener, float heightRatio, std::unique_ptr<cb::BarServices> services,
                                   uint8_t thirdKind)
    : ControlBar(listener, heightRatio, std::move(services)), thirdKind_(thirdKind) {}

// Fills only what is empty, with list indexes 0, 1 and 2 and no entry behind them. During a
// rebuild all three are missing and so are made, and the walks then replace those the list has an
// entry for. A list without an eraser thus still leaves the bar with one.
void ModeBarToolSlots::makeDefaultToolButtons() {
  if (!penSlots_[0]) penSlots_[0] = std::make_unique<cb::MarkerPenToolButton>(this, 0, nullptr);
  if (!eraser_) eraser_ = std::make_unique<EraserToolButton>(this, 1, nullptr);
  if (!third_) third_ = makeThirdTool(2, nullptr);
}

int32_t ModeBarToolSlots::filledPenSlots() const {
  int32_t n = 0;
  for (const auto& pen : penSlots_) n += pen ? 1 : 0;
  return n;
}

int32_t ModeBarToolSlots::slotOf(const Touchable* item) const {
  // An empty slot's get() is null too: without this test a null item would match the first empty
  // slot and pass for a tool.
  if (!item) return kNoSlot;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (item == penSlots_[i].get()) return i + 1;
  }
  if (item == eraser_.get()) return kEraserSlot;
  if (item == third_.get()) return kThirdSlot;
  return kNoSlot;
}

void ModeBarToolSlots::forEachToolButton(const std::function<void(ToolButton*)>& f) const {
  for (const auto& pen : penSlots_) {
    if (pen) f(pen.get());
  }
  if (eraser_) f(eraser_.get());
  if (third_) f(third_.get());
}

void ModeBarToolSlots::deactivateToolsBut(const Touchable* keep, uint32_t now) {
  forEachToolButton([&](ToolButton* button) {
    if (button != keep) button->deactivate(now);
  });
}

void ModeBarToolSlots::onClick(Touchable* item, uint32_t now) {
  using controlbar::TouchModeButton;
  const int32_t slot = slotOf(item);
  if (slot == kNoSlot) return;
  const int32_t thirdState = thirdKind_ == ToolsInfo::kCrop ? TouchModeButton::kCropTool : TouchModeButton::kSelectTool;
  const int32_t state = slot == kEraserSlot  ? TouchModeButton::kEraserTool
                        : slot == kThirdSlot ? thirdState
                                             : TouchModeButton::kPenTool;
  deactivateToolsBut(item, now);
  if (TouchModeButton* touchMode = toolStateButton()) touchMode->setToolState(state);
}

// The active button is cleared before the buttons are deleted, so active() cannot point at a
// deleted one. From then on activeToolSlot() gives 7, so a caller that wants the choice back must
// read the slot beforehand.
void ModeBarToolSlots::dropToolButtons() {
  setActive(nullptr);
  for (auto& pen : penSlots_) pen.reset();
  eraser_.reset();
  third_.reset();
}

void ModeBarToolSlots::updateViewStyle() {
  forEachToolButton([](ToolButton* button) { button->refresh(); });
}

// The tool list.

void ModeBarToolSlots::selectTool(const Bytes& toolId, const Bytes& lineInfo, int index) {
  if (!listener()) return;
  ControlBar::selectTool(toolId, lineInfo, index);
  if (index < 0 || index >= tools().count()) return;
  tools().setSelected(index);
  ToolsInfo::ToolItem* entry = tools().getItem(index);
  ToolButton* asked[] = {eraser_.get(),      third_.get(),       penSlots_[0].get(),
                         penSlots_[1].get(), penSlots_[2].get(), penSlots_[3].get()};
  // The first button whose toItem returns true ends the search and the list is saved once, with
  // the selection set above; if none does, nothing is saved.
  for (ToolButton* button : asked) {
    if (button && button->toItem(index, entry)) {
      listener()->saveToolsInfo(tools().serialize());
      return;
    }
  }
}

void ModeBarToolSlots::applyToolsInfo(const Bytes& blob) {
  const Bytes copy = blob;  // blob may be the header this replaces
  ControlBar::applyToolsInfo(copy);
  if (copy.empty()) return;
  // Byte 0 gives the header's length: a value of 3 means 8 bytes. A blob of just that size is a
  // bare header, a longer one a full list, and a shorter one goes no further. The length is at
  // least 2, so reading byte 1 below stays in range.
  const int32_t header = 2 * copy.data()[0] + 2;
  if (copy.size() < header) return;
  if (copy.size() > header) {
    // A full blob is the whole list: it replaces the one held, since reading appends and
    // a second blob would double the list saved with the note and in the profile.
    ToolsInfo list;
    // The blob is read into a local list, so a failed read leaves the held list and its buttons as
    // they were.
    if (!list.deserialize(copy)) return;
    // The buttons go before the entries they were made from; the active slot is noted
    // first, as for any rebuild.
    const int32_t noted = activeToolSlot();
    dropToolButtons();
    tools() = std::move(list);
    rebuildToolButtons(noted);
    invalidate(0);
    return;
  }
  const uint32_t now = this->now();
  for (auto& pen : penSlots_) {
    // Byte 1 is the selected list index, compared with the button's index and not its slot: in a
    // list of pen, eraser, pen the second pen has index 2 but sits in penSlots_[1].
    if (pen && pen->index() == copy.data()[1]) {
      pen->applyTool(now, 0);
      setActive(pen.get());
    }
  }
  // When no pen matches, active() is still the earlier button, or null, which onClick ignores.
  onClick(active(), now);
}

void ModeBarToolSlots::rebuildToolButtons(int32_t noted) {
  dropToolButtons();
  makeDefaultToolButtons();
  int32_t next = 0;
  // Five walks serve four slots because a walk stops after one pen. With four pens followed by an
  // eraser and a third tool, walks 0 to 3 return 1, 2, 3 and 4, and only the fifth reaches the
  // entries at 4 and 5.
  for (int32_t walk = 0; walk < 5; ++walk) {
    std::unique_ptr<PenToolButton> pen;
    next = createNextToolButton(next, &pen);
    // The fifth pen has no slot: made and dropped, and nothing after it is read.
    if (walk < kPenSlots && pen) penSlots_[walk] = std::move(pen);
  }
  if (keepsActiveOverRebuild()) {
    // The choice returns by slot, not by tool: slot 2 stays current whatever pen the new list puts
    // there. If the new list has too few pens, the slot is empty and the active button becomes
    // null. A noted third tool is not brought back here.
    if (noted >= 1 && noted <= kPenSlots) setActive(penSlots_[noted - 1].get());
    if (noted == kEraserSlot) setActive(eraser_.get());
  }
  buildButtons();
}

// Gives null for a kind without a pen button, which the caller logs and skips. kNoAction does get
// a button, so it takes up a pen slot.
std::unique_ptr<cb::PenToolButton> ModeBarToolSlots::makePenButton(ToolsInfo::ToolItem* item, int32_t index) {
  switch (item->kind) {
    case ToolsInfo::kIndicator:
      return penOf<cb::IndicatorToolButton, ToolsInfo::IndicatorItem>(this, index, item);
    case ToolsInfo::kNoAction:
      return std::make_unique<cb::NullToolButton>(this, index);
    case ToolsInfo::kPlainPen:
      return penOf<cb::UnknownPenToolButton, ToolsInfo::UnknownPenItem>(this, index, item);
    case ToolsInfo::kChalk:
      return penOf<cb::ChalkToolButton, ToolsInfo::ChalkItem>(this, index, item);
    case ToolsInfo::kMarkerPen:
      return penOf<cb::MarkerPenToolButton, ToolsInfo::MarkerPenItem>(this, index, item);
    case ToolsInfo::kHighlighter:
      return penOf<cb::HighlighterToolButton, ToolsInfo::HighlighterItem>(this, index, item);
    case ToolsInfo::kCrayon:
      return penOf<cb::CrayonToolButton, ToolsInfo::CrayonItem>(this, index, item);
    case ToolsInfo::kAirbrush:
      return penOf<cb::AirbrushToolButton, ToolsInfo::AirbrushItem>(this, index, item);
    case ToolsInfo::kOutlinePen:
      return penOf<cb::OutlinePenToolButton, ToolsInfo::OutlinePenItem>(this, index, item);
    case ToolsInfo::kWatercolorBrush:
      return penOf<cb::WatercolorBrushToolButton, ToolsInfo::WatercolorBrushItem>(this, index, item);
    default:
      return nullptr;
  }
}

// Makes the eraser and the third tool as it passes them and stops after the first pen, returning
// the index where the next walk goes on. At the end of the list it returns the end index, so
// further walks do nothing. With two eraser entries in one walk, the button of the later one
// remains.
int32_t ModeBarToolSlots::createNextToolButton(int32_t start, std::unique_ptr<PenToolButton>* pen) {
  for (int32_t i = start;; ++i) {
    if (i < 0 || i >= tools().count()) return i;
    ToolsInfo::ToolItem* entry = tools().getItem(i);
    if (!entry) return i;  // stays on the null entry: the later walks stop here too
    const bool selected = i == tools().selected();
    if (entry->kind == ToolsInfo::kEraser) {
      eraser_ = std::make_unique<EraserToolButton>(this, i, dynamic_cast<ToolsInfo::EraserItem*>(entry));
      if (startsApplied(entry->kind, selected)) eraser_->applyTool(now(), 0);
      continue;
    }
    if (entry->kind == thirdKind_) {
      third_ = makeThirdTool(i, entry);
      if (startsApplied(entry->kind, selected)) third_->applyTool(now(), 0);
      continue;
    }
    // The bar's own third kind was taken above, so this is a select or crop entry that the bar
    // does not use.
    if (entry->kind == ToolsInfo::kSelect || entry->kind == ToolsInfo::kCrop) {
      quillora::logInfo(QX_HERE, "QX", "%s", unusedToolTrace(entry->kind));
      continue;
    }
    *pen = makePenButton(entry, i);
    if (!*pen) {
      quillora::logError(QX_HERE, "QX", "Unkown ToolInfo %d", entry->kind);
      continue;
    }
    if (startsApplied(entry->kind, selected)) (*pen)->applyTool(now(), 0);
    return i + 1;
  }
}

// Slots.

void ModeBarToolSlots::selectToolSlot(int32_t slot) {
  if (slot == 0) {
    // Ends with onClick(active) as a header does.
    applyToolsInfo(toolsHeader());
    return;
  }
  ToolButton* button = nullptr;
  if (slot >= 1 && slot <= kPenSlots)
    button = penSlots_[slot - 1].get();
  else if (slot == kEraserSlot)
    button = eraser_.get();
  else if (slot == kThirdSlot)
    button = third_.get();
  else
    quillora::logError(QX_HERE, "QX", "selectToolSlot %d !!", slot);
  // An empty slot or an unknown number changes nothing: the tool in use stays active.
  if (!button) return;
  const uint32_t now = this->now();
  setActive(button);
  button->applyTool(now, 0);
  onClick(active(), now);
}

BOOL ModeBarToolSlots::handleToolCommand(uint32_t id, int32_t closeAction) {
  constexpr int32_t kUndoAction = 101, kRedoAction = 102;
  switch (id) {
    case hotkey::kSelectPen:
    case hotkey::kSelectPen1:
    case hotkey::kSelectPen1 + 1:
    case hotkey::kSelectPen1 + 2:
    case hotkey::kSelectPen1 + 3:
      // The subtraction yields the slot, so the ids must run on without a gap: kSelectPen gives 0,
      // the header's pen, and kSelectPen1 + 3 has to give 4.
      selectToolSlot(static_cast<int32_t>(id - hotkey::kSelectPen));
      return TRUE;
    case hotkey::kSelectEraser:
      // The test for a missing eraser matters: with no active tool either, both pointers would be
      // null and equal, and the key would clear the page.
      if (!eraser_ || active() != eraser_.get()) {
        selectToolSlot(kEraserSlot);
        return TRUE;
      }
      [[fallthrough]];
    case hotkey::kEraserAll:
      if (listener()) listener()->action(kClearPageAction);
      applyToolsInfo(toolsHeader());
      return TRUE;
    case hotkey::kUndo:
      if (listener()) listener()->action(kUndoAction);
      return TRUE;
    case hotkey::kRedo:
      if (listener()) listener()->action(kRedoAction);
      return TRUE;
    case hotkey::kExit:
      if (quillora::gui::WindowOnBar* window = windowOnBarSlot().get()) {
        // The slot lets go of the window before it is closed; closeAction is sent only when no
        // window is open on the bar.
        windowOnBarSlot().release(window);
        window->close();
      } else if (listener()) {
        listener()->action(closeAction);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// The remote app's pen.

ToolsInfo::ToolItem* ModeBarToolSlots::penEntryFrom(int32_t index) {
  for (int32_t i = std::max(index, 0); i < tools().count(); ++i) {
    ToolsInfo::ToolItem* entry = tools().getItem(i);
    if (entry && entry->kind >= 5) return entry;
  }
  return nullptr;
}

// p is 4 for the eraser, one past the last pen slot, and -1 for the third tool; remoteOnCurrent
// tells them apart by these values. With no active tool, p is the slot of the pen that has the
// header's selected index, or 0 when none has it.
ModeBarToolSlots::Position ModeBarToolSlots::currentPosition() {
  const int32_t slot = activeToolSlot();
  if (slot >= 1 && slot <= kPenSlots) {
    const ToolsInfo::ToolItem* entry = penEntryFrom(slot - 1);
    return {slot - 1, entry ? entry->kind : -1};
  }
  if (slot == kEraserSlot) return {4, ToolsInfo::kEraser};
  if (slot == kThirdSlot) return {-1, thirdKind_};
  int32_t p = 0;
  if (!toolsHeader().empty()) {
    const int32_t selected = toolsHeader().data()[1];
    for (int32_t i = 0; i < kPenSlots; ++i) {
      if (penSlots_[i] && penSlots_[i]->index() == selected) {
        p = i;
        break;
      }
    }
  }
  const ToolsInfo::ToolItem* entry = tools().getItem(p);
  return {p, entry ? entry->kind : -1};
}

int32_t ModeBarToolSlots::setRemotePen(int32_t kind, int32_t colour, int32_t level) {
  // Before any tool list there is nothing to change.
  if (tools().count() == 0) return 0;
  // The colour comes from another device: its top byte would reach the pen's alpha.
  colour &= 0x00FFFFFF;
  // A second turn only after returning to the header's pen: when that leaves the eraser
  // or the third tool current, the request is refused rather than retried for ever.
  for (int32_t turn = 0; turn < 2; ++turn) {
    const Position at = currentPosition();
    // Naming no kind, the current kind or kPlainPen does not replace the entry: at most the colour
    // and width of the current tool change.
    if (kind < 0 || kind == at.k || kind == ToolsInfo::kPlainPen) return remoteOnCurrent(at, kind, colour, level);
    std::unique_ptr<ToolsInfo::ToolItem> item;
    switch (kind) {
      case ToolsInfo::kEraser:
        // Levels count from 1 and widths from 0, so level 3 picks width 2.
        if (level > 0 && eraser_) eraser_->selectWidth(level - 1);
        selectToolSlot(kEraserSlot);
        return 1;
      case ToolsInfo::kSelect:
      case ToolsInfo::kCrop:
        quillora::logInfo(QX_HERE, "Remote", "%s", unusedToolTrace(static_cast<uint8_t>(kind)));
        return 0;
      case ToolsInfo::kIndicator:
      case ToolsInfo::kNoAction:
      case ToolsInfo::kChalk:
      case ToolsInfo::kMarkerPen:
      case ToolsInfo::kHighlighter:
      case ToolsInfo::kCrayon:
      case ToolsInfo::kAirbrush:
      case ToolsInfo::kOutlinePen:
      case ToolsInfo::kWatercolorBrush:
        item = ToolsInfo::createDefaultItem(static_cast<uint8_t>(kind));
        break;
      default:
        return 0;
    }
    // The replacement below needs a pen's position, so the header's pen is selected first and the
    // next turn works out the position anew.
    if (at.k == ToolsInfo::kEraser || at.k == ToolsInfo::kSelect || at.k == ToolsInfo::kCrop) {
      selectToolSlot(0);
      continue;
    }
    // Colour 0 leaves the default item's own colours; any other goes into its colour slot 0.
    if (colour != 0) {
      if (auto* pen = dynamic_cast<ToolsInfo::PenItem*>(item.get())) pen->colors[0] = static_cast<uint32_t>(colour);
      if (auto* indicator = dynamic_cast<ToolsInfo::IndicatorItem*>(item.get())) {
        indicator->colors[0] = static_cast<uint32_t>(colour);
      }
    }
    // The buttons hold no entry of the list: the one replaced may go at once.
    tools().removeItem(at.p);
    tools().insertItem(std::move(item), at.p);
    reloadTools();
    return 1;
  }
  return 0;
}

// The result tells whether the current tool takes such a request, not whether anything changed:
// with the eraser current, colour is ignored and 1 comes back even for level 0. An empty pen slot
// and the third tool give 0.
int32_t ModeBarToolSlots::remoteOnCurrent(const Position& at, int32_t kind, int32_t colour, int32_t level) {
  if (at.p >= 0 && at.p < kPenSlots) {
    PenToolButton* pen = penSlots_[at.p].get();
    if (!pen) return 0;
    if (colour != 0) pen->setSelectedColor(static_cast<DWORD>(colour));
    if (level > 0) {
      pen->selectWidth(level - 1);
      invalidate(0);
      pen->updateBitmap();
    }
    return 1;
  }
  if (at.p == 4) {
    if (level > 0 && kind == ToolsInfo::kEraser && eraser_) {
      eraser_->selectWidth(level - 1);
      eraser_->updateBitmap();
    }
    return 1;
  }
  return 0;
}

int32_t ModeBarToolSlots::toolItemColor(const ToolsInfo::ToolItem* entry) {
  if (!entry) return 0;
  const int32_t slot = entry->state[0];
  int32_t slots = 0;
  switch (entry->kind) {
    case ToolsInfo::kIndicator:
      slots = 2;
      break;
    case ToolsInfo::kChalk:
    case ToolsInfo::kMarkerPen:
    case ToolsInfo::kHighlighter:
    case ToolsInfo::kCrayon:
    case ToolsInfo::kWatercolorBrush:
      slots = 4;
      break;
    case ToolsInfo::kAirbrush:
      slots = 3;
      break;
    default:
      return 0;
  }
  // The slot number comes from the list entry, so it is checked against the kind's count before
  // colors is read: an airbrush has 3 slots, 0 to 2, so slot 3 gives 0.
  if (slot >= slots) return 0;
  if (auto* indicator = dynamic_cast<const ToolsInfo::IndicatorItem*>(entry)) {
    return static_cast<int32_t>(indicator->colors[slot]);
  }
  if (auto* pen = dynamic_cast<const ToolsInfo::PenItem*>(entry)) return static_cast<int32_t>(pen->colors[slot]);
  return 0;
}

int32_t ModeBarToolSlots::getRemotePen() {
  if (!remoteReport_ || tools().count() == 0) return 0;
  const int32_t slot = activeToolSlot();
  // The eraser and the third tool report colour 0 and width index -1, not values from the list.
  if (slot == kEraserSlot) return remoteReport_(kRemotePenReport, ToolsInfo::kEraser, 0, -1);
  if (slot == kThirdSlot) return remoteReport_(kRemotePenReport, thirdKind_, 0, -1);
  const ToolsInfo::ToolItem* entry =
      slot >= 1 && slot <= kPenSlots ? penEntryFrom(slot - 1) : tools().getItem(currentPosition().p);
  if (!entry) return 0;
  // A highlighter's translucent top byte is not part of the colour the app knows.
  return remoteReport_(kRemotePenReport, entry->kind, toolItemColor(entry) & 0x00FFFFFF, entry->state[1]);
}

}  // namespace view
}  // namespace main
