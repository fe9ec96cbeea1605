// A tool button for a pen: the pen's picture tinted with its colours, and beside the
// active pen a panel of colour swatches and a width box showing a sample of the line.
// A tap on another swatch chooses that colour and applies the pen; a tap on the chosen
// swatch opens the colour picker, taps on the width box cycle width list, width adjuster
// (which then fades), width list; a tap on the active pen's picture opens the tool
// selector. At most one such popup is open; it is offered every input first. Base of
// every pen button and of the "No action" button. UI thread of the bar.
//
// The colour and width slots come from a tool-list item as its two state bytes, which
// are kept as read (they are written back); every use of them as an index is checked.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/RectF.h"
#include "platform/view/controlbar/ColorPicker1.h"
#include "platform/view/controlbar/LinearAnimation.h"
#include "platform/view/controlbar/ToolButton.h"
#include "platform/view/controlbar/ToolSelector.h"
#include "platform/view/controlbar/WidthSlots.h"

namespace quillora {
namespace view {
namespace controlbar {

class PenToolButton : public ToolButton, public ToolSelector::Parent, public ColorPicker1::Parent {
 public:
  // What the open popup is (also: which the next width box tap opens).
  enum PopupKind : int32_t { kToolSelector = 0, kColorPicker = 1, kWidthList = 2, kWidthAdjuster = 3 };

  // The panel: seven cells, swatches in the first four, the width box over the last three.
  static constexpr int32_t kCells = 7;
  static constexpr int32_t kMaxColors = 4;
  static constexpr int32_t kWidths = WidthSlots::kCount;
  static constexpr int32_t kSwatchMs = 100;

  // idleId, activeId: the pen's pictures among the bar's pictures. bar: not owned.
  PenToolButton(ControlBar* bar, int32_t index, int32_t idleId, int32_t activeId);
  ~PenToolButton() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  // The picture, the panel, then the open popup (deleted once it has faded out).
  bool draw(Canvas& canvas, uint32_t now) override;
  // updateBitmap, then a redraw.
  void refresh() override;
  // While active with a width box: a new view zoom redraws the sample.
  void onChanged(int32_t change) override;

  // The swatches and the width box; true while the panel animates.
  virtual bool drawPanel(Canvas& canvas, uint32_t now);
  // Taps on the panel of the active pen; true when taken.
  virtual bool hitPanel(float x, float y, int32_t outside, uint32_t now);
  // The colour the picture and the line use (which 1: a second colour for pens that
  // have one), ARGB.
  virtual DWORD selectedColor(int32_t which) = 0;
  // A sample of the current line into the width box's picture.
  virtual void drawPreview(bitmap::wBitmap32* picture) = 0;
  // How many colour slots the pen offers as swatches (cells 0 .. n - 1).
  virtual int32_t colorSlots() const { return kMaxColors; }
  // A new width popup over the width box (left, width, height): mode 0 the width list,
  // else the width adjuster; null when the pen has none.
  virtual std::unique_ptr<ControlBar::Touchable> newWidhSelector(int32_t mode, float left, float width, float height,
                                                                 uint32_t now) {
    (void)mode, (void)left, (void)width, (void)height, (void)now;
    return nullptr;
  }

  // The popups' parent: a redraw of the bar.
  void invalidate() override;
  // The tool selector changed the list: the bar reloads it once this input is handled.
  void toolsChanged() override;
  // The colour picker's result: stored in the chosen slot (nothing while no slot the pen
  // offers is chosen), then the pen is applied quietly.
  void colorPicked(DWORD color, uint32_t now) override;
  // A colour set from outside (the remote app): an open popup is closed, the colour
  // stored as colorPicked stores it, then the pen is applied quietly.
  void setSelectedColor(DWORD color);

  // Handed to every tool selector the button opens (the split-pane bars clear it).
  void setSelectorFlag(int32_t editable) { selectorFlag_ = editable; }
  int32_t popupKind() const { return popupKind_; }
  ControlBar::Touchable* popup() const { return popup_.get(); }
  // Redraws the width box's picture: the sample on a grey ramp, corners rounded. Nothing
  // while the zoom is not known.
  void updateBitmap();

  int32_t selectedColorIndex() const { return selectedColor_; }
  int32_t selectedWidthIndexValue() const { return widths_.chosen(); }
  // The four colour slots 0x00RRGGBB (top byte as stored) and the six widths.
  const uint32_t* colors() const { return colors_; }
  const float* widths() const { return widths_.values(); }
  float previewZoom() const { return previewZoom_; }
  void setPreviewZoom(float zoom) { previewZoom_ = zoom; }
  const RectF& widthBox() const { return widthBox_; }
  bitmap::wBitmap32* preview() const { return preview_.get(); }
  float pitch() const { return pitch_; }
  float swatchTop() const { return swatch_.top; }
  float swatchBottom() const { return swatch_.bottom; }
  float swatchRadius() const { return swatchRadius_; }
  // The swatch's left and right edge without its grow.
  float swatchLeft(int32_t k) const { return panel().left + static_cast<float>(k) * pitch_ + swatchInsetLeft_; }
  float swatchRight(int32_t k) const { return panel().left + static_cast<float>(k) * pitch_ + swatchInsetRight_; }
  float swatchGrowAt(int32_t k, uint32_t now) const;

 protected:
  void layoutPictures(float panelLeft, float panelWidth, int32_t size) override;
  // Whether slot is a colour slot the pen offers.
  bool offersColor(int32_t slot) const { return slot >= 0 && slot < colorSlots(); }
  // Restarts a swatch's grow; nothing for a slot outside the four.
  void growSwatch(int32_t slot, float target, uint32_t now);
  // The round-rectangle swatch k at panel alpha c (its white border, then its colour).
  void drawSwatch(Canvas& canvas, int32_t k, int32_t c, uint32_t now, bool* animating);
  uint32_t* colorsToSet() { return colors_; }
  float* widthsToSet() { return widths_.values(); }
  WidthSlots& widthSlots() { return widths_; }
  void setSelectedColorIndex(int32_t slot) { selectedColor_ = slot; }
  void setSelectedWidthIndexValue(int32_t slot) { widths_.setChosen(slot); }
  // Deletes the open popup without redrawing: for the destructors of the pens, whose
  // width popups use the pen's width slots while they go.
  void closePopup() { popup_.reset(); }

 private:
  // Deletes the open popup and redraws the width box (a popup going mid-drag puts the
  // pen's slots back).
  void dropPopup();
  void openPopup(int32_t kind, std::unique_ptr<ControlBar::Touchable> popup);

  const int32_t idleId_;
  const int32_t activeId_;
  float pitch_ = 0;
  RectF swatch_{0, 0, 0, 0};
  float swatchInsetLeft_ = 0;
  float swatchInsetRight_ = 0;
  float swatchRadius_ = 0;
  int32_t selectedColor_ = -1;
  uint32_t colors_[kMaxColors] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
  LinearAnimation<float> swatchGrow_[kMaxColors] = {LinearAnimation<float>(1.0f), LinearAnimation<float>(1.0f),
                                                    LinearAnimation<float>(1.0f), LinearAnimation<float>(1.0f)};
  RectF widthBox_{0, 0, 0, 0};
  Ptr<bitmap::wBitmap32> preview_;
  WidthSlots widths_{0.0f};
  float previewZoom_ = -1.0f;
  int32_t popupKind_ = kColorPicker;
  std::unique_ptr<ControlBar::Touchable> popup_;
  int32_t selectorFlag_ = 1;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
