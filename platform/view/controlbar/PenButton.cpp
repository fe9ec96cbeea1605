/*
 * Carries a pen's settings from its list item to the bar and back. The colour and width slots are
 * kept as read and checked only when a colour or width is looked up, so a bad slot yields a fixed
 * value and a trace. applyTool() gathers id and line from the member's overrides, and width
 * changes from the popups or from selectWidth() come through widthChanged(), which either applies
 * the pen or just redraws its sample.
 */
#include "platform/view/controlbar/PenButton.h"

#include <memory>

#include "platform/Log.h"
#include "platform/view/controlbar/Selector.h"
#include "platform/view/controlbar/WidthSetting1.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr const char* kCategory = "QX";

}  // namespace

PenButton::PenButton(ControlBar* bar, int32_t index, int32_t idleId, int32_t activeId, uint8_t kind)
    : PenToolButton(bar, index, idleId, activeId), kind_(kind) {
  // Only the widths are taken from the default item; its colours and chosen slots are not. The
  // indicator needs its own cast because its item is not a PenItem.
  std::unique_ptr<ToolsInfo::ToolItem> defaults = ToolsInfo::createDefaultItem(kind);
  if (auto* pen = dynamic_cast<ToolsInfo::PenItem*>(defaults.get())) {
    for (int i = 0; i < kWidths; ++i) widthsToSet()[i] = pen->widths[i];
  } else if (auto* indicator = dynamic_cast<ToolsInfo::IndicatorItem*>(defaults.get())) {
    for (int i = 0; i < kWidths; ++i) widthsToSet()[i] = indicator->widths[i];
  }
}

PenButton::~PenButton() { closePopup(); }

std::unique_ptr<ControlBar::Touchable> PenButton::newWidhSelector(int32_t mode, float left, float width, float height,
                                                                  uint32_t now) {
  if (mode != 0) {
    return std::make_unique<WidthSetting1>(left, width, height, minWidth(), kMaxWidth, previewZoom(), this, now);
  }
  // The callback holds a plain pointer to this button, so the list must not outlive it.
  auto list = std::make_unique<Selector>(
      this, left, width, height, previewZoom(), now,
      [this](float u, int32_t w, int32_t h, const preview::Wave& wave, const IRect& row) {
        return lineSample(u, w, h, wave, row);
      });
  list->UpdateLinesBitmap();
  return list;
}

Bytes PenButton::toolIdOf(uint8_t kind, uint16_t delay) {
  // The high byte goes first: kind 0x0A with delay 700, which is 0x02BC, gives 0A 02 BC.
  const uint8_t bytes[3] = {kind, static_cast<uint8_t>(delay >> 8), static_cast<uint8_t>(delay & 0xFF)};
  return Bytes(bytes, 3);
}

void PenButton::copyPenItem(const ToolsInfo::PenItem& item) {
  setSelectedColorIndex(item.state[0]);
  setSelectedWidthIndexValue(item.state[1]);
  for (int i = 0; i < kMaxColors; ++i) colorsToSet()[i] = item.colors[i];
  for (int i = 0; i < kWidths; ++i) widthsToSet()[i] = item.widths[i];
}

void PenButton::writePenItem(ToolsInfo::PenItem& item) const {
  // The casts keep the low byte, so an out-of-range slot such as 200 is written back as 200.
  item.state[0] = static_cast<uint8_t>(selectedColorIndex());
  item.state[1] = static_cast<uint8_t>(selectedWidthIndexValue());
  for (int i = 0; i < kMaxColors; ++i) item.colors[i] = colors()[i];
  for (int i = 0; i < kWidths; ++i) item.widths[i] = widths()[i];
}

void PenButton::writeItem(ToolsInfo::ToolItem* item) const {
  // The cast is unchecked; toItem() compares the kinds before it calls this. A member whose item
  // is not a PenItem must override it.
  writePenItem(*static_cast<ToolsInfo::PenItem*>(item));
}

bool PenButton::toItem(int32_t index, ToolsInfo::ToolItem* item) {
  if (index != this->index() || !item) return false;
  if (!ownsItem(item)) {
    logError(QX_HERE, kCategory, "toItem: entry %d is kind %d, not %d", static_cast<int>(index),
             static_cast<int>(item->kind), static_cast<int>(kind_));
    return false;
  }
  writeItem(item);
  return true;
}

DWORD PenButton::chosenColor() {
  const int32_t slot = selectedColorIndex();
  if (!offersColor(slot)) {
    logError(QX_HERE, kCategory, "No Selected Color !!");
    // The member's alpha replaces that of kNoColor, so a member with alpha 0x80 gives 0x80000000
    // here.
    return (kNoColor & 0x00FFFFFF) | colorAlpha();
  }
  return (colors()[slot] & 0x00FFFFFF) | colorAlpha();
}

DWORD PenButton::selectedColor(int32_t) { return chosenColor(); }

float PenButton::currentWidth() {
  const int32_t slot = selectedWidthIndexValue();
  if (slot < 0 || slot >= kWidths) {
    logError(QX_HERE, kCategory, "No Selected Width !!");
    return kNoWidth;
  }
  return widths()[slot];
}

void PenButton::applyTool(uint32_t now, int32_t quiet) {
  activate(now);
  const float w = currentWidth();
  const DWORD c = selectedColor(0);
  const Bytes id = toolId();
  const Bytes line = lineInfo(w, c);
  // A quiet call passes only the tool and its line; the other also hands over the slots as state
  // bytes, where a slot of -1 would become 255.
  if (quiet != 0) {
    bar()->selectTool(id, line, index());
  } else {
    bar()->updateTool(id, line, index(), static_cast<uint8_t>(selectedColorIndex()),
                      static_cast<uint8_t>(selectedWidthIndexValue()));
  }
  updateBitmap();
}

bool PenButton::selectWidth(int32_t widthIndex) {
  // The index is clamped to the width slots, so 9 chooses slot 5. The pen is then applied with
  // quiet 0, which passes the new slot on to the bar.
  setSelectedWidthIndex(widthIndex);
  widthChanged(1, 0, bar()->now());
  return true;
}

int32_t PenButton::setSelectedWidthIndex(int32_t index) { return widthSlots().choose(index); }

float PenButton::setWidth(int32_t index, float value) { return widthSlots().set(index, value); }

float PenButton::width(int32_t index) { return widthSlots().at(index); }

void PenButton::widthChanged(BOOL apply, BOOL quiet, DWORD now) {
  bar()->invalidate(0);
  // applyTool() ends by redrawing the sample, so only the other branch has to do it itself.
  if (apply) {
    applyTool(now, quiet);
  } else {
    updateBitmap();
  }
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
