// What the nine pen buttons share: the settings copied from and back into their tool-list
// item, the chosen width with its fixed value, the tool id and line info handed to the
// bar when the pen is applied, and the widths behind IPenWidthes. A member gives its
// item class, tool id, line info, colours and sample stroke. UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Bytes.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/IPenWidthes.h"
#include "platform/view/controlbar/PenPreview.h"
#include "platform/view/controlbar/PenToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class PenButton : public PenToolButton, public IPenWidthes {
 public:
  // The fixed values of an out-of-range slot.
  static constexpr DWORD kNoColor = 0xFF000000;
  static constexpr float kNoWidth = WidthSlots::kNoWidth;

  // kind: the member's tool-list kind; its default item gives the widths of a button
  // made without an item.
  PenButton(ControlBar* bar, int32_t index, int32_t idleId, int32_t activeId, uint8_t kind);
  // Closes the open popup while the width slots it may put back still exist.
  ~PenButton() override;

  static constexpr float kMaxWidth = 20.0f;
  // Mode 0: the width list drawn with the pen's own renderer; else the width adjuster
  // from minWidth() to kMaxWidth.
  std::unique_ptr<ControlBar::Touchable> newWidhSelector(int32_t mode, float left, float width, float height,
                                                         uint32_t now) override;
  // The smallest width the adjuster offers.
  virtual float minWidth() const { return 0.1f; }
  // One row of the width list: the pen's sample at line width u (view pixels) along wave,
  // within row of a width x height picture; the member's renderer and colours.
  virtual Ptr<stroke::DrawableStroke> lineSample(float u, int32_t width, int32_t height, const preview::Wave& wave,
                                                 const IRect& row) = 0;

  // Copies the settings into item when index is the button's and item is of the
  // member's own item class.
  bool toItem(int32_t index, ToolsInfo::ToolItem* item) override;
  void applyTool(uint32_t now, int32_t quiet) override;
  bool selectWidth(int32_t widthIndex) override;
  // Slots 0 .. colorSlots() - 1 with alpha 0xFF; any other: traced, opaque black.
  DWORD selectedColor(int32_t which) override;

  DWORD backgroundColor(BOOL light) override { return light ? 0xFFFFFF : 0x808080; }
  void redraw() override { bar()->invalidate(0); }
  DWORD color(int32_t which) override { return selectedColor(which); }
  int32_t setSelectedWidthIndex(int32_t index) override;
  int32_t selectedWidthIndex() override { return selectedWidthIndexValue(); }
  float setWidth(int32_t index, float value) override;
  float width(int32_t index) override;
  void widthChanged(BOOL apply, BOOL quiet, DWORD now) override;

  // The chosen width; traced "No Selected Width !!" and 4.0 for a slot outside 0..5.
  float currentWidth();
  // The tool id and the line info of the pen at width w and colour c.
  virtual Bytes toolId() const = 0;
  virtual Bytes lineInfo(float w, DWORD c) = 0;

 protected:
  // Whether item is of the member's own class: every item class has a kind of its own.
  bool ownsItem(const ToolsInfo::ToolItem* item) const { return item->kind == kind_; }
  // The colour slot's ARGB with the member's alpha (the stored top byte is not used).
  virtual DWORD colorAlpha() const { return 0xFF000000; }
  // The chosen slot's colour, or kNoColor traced, with the member's alpha.
  DWORD chosenColor();
  // Copies a pen item: state bytes, the four colours (the member keeps colorSlots() of
  // them as swatches), the widths. Airbrush and indicator have their own.
  void copyPenItem(const ToolsInfo::PenItem& item);
  void writePenItem(ToolsInfo::PenItem& item) const;
  virtual void writeItem(ToolsInfo::ToolItem* item) const;
  // The tool id {kind, big-endian delay}.
  static Bytes toolIdOf(uint8_t kind, uint16_t delay);

 private:
  const uint8_t kind_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
