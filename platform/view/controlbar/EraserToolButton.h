// The eraser's button: six widths and the chosen slot, the eraser's tool id and line info
// handed to the bar, and beside the active eraser "Erase All" (clears the page, then the
// bar's header is applied again) and a card with a sample of the eraser's stroke.
// UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>

#include "os/Utf16.h"

#include "platform/Bytes.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/IPenWidthes.h"
#include "platform/view/controlbar/ToolButton.h"
#include "platform/view/controlbar/WidthSlots.h"

namespace quillora {
namespace view {
namespace controlbar {

class EraserToolButton : public ToolButton, public IPenWidthes {
 public:
  static constexpr int32_t kWidths = WidthSlots::kCount;
  static constexpr float kNoWidth = WidthSlots::kNoWidth;
  static constexpr int32_t kIdlePicture = 1009;
  static constexpr int32_t kActivePicture = 1010;
  static constexpr int32_t kEraseAllPicture = 1011;
  static constexpr DWORD kCardGrey = 0xFF7F7F7F;

  // item: may be null (no width slot chosen, every width 4.0). bar: not owned.
  EraserToolButton(ControlBar* bar, int32_t index, ToolsInfo::EraserItem* item);
  // Closes the open popup first: it may put width slots back.
  ~EraserToolButton() override;

  // The open popup first, then "Erase All" and the card (presses on the card cycle the
  // width list, the width adjuster, leaving the adjuster to fade), then the button.
  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(Canvas& canvas, uint32_t now) override;
  // The view-style colour read again, the card repainted, a redraw.
  void refresh() override;
  // While active: a new view zoom repaints the card.
  void onChanged(int32_t change) override;
  // Writes the slot and widths when index is the button's and item is an eraser item.
  bool toItem(int32_t index, ToolsInfo::ToolItem* item) override;
  void applyTool(uint32_t now, int32_t quiet) override;
  bool selectWidth(int32_t widthIndex) override;

  DWORD backgroundColor(BOOL light) override { return light ? 0xB0B0B0 : 0x505050; }
  void redraw() override { bar()->invalidate(0); }
  DWORD color(int32_t) override { return viewStyleColour_; }
  int32_t setSelectedWidthIndex(int32_t index) override;
  int32_t selectedWidthIndex() override { return widths_.chosen(); }
  float setWidth(int32_t index, float value) override;
  float width(int32_t index) override;
  void widthChanged(BOOL apply, BOOL quiet, DWORD now) override;

  // The chosen slot's width; traced "No Selected Width !!" and 4.0 when none is chosen.
  float selectedWidth();
  // Repaints the card: grey, the sample stroke, corners cut round. Nothing while the
  // zoom is not known or there is no card.
  void updateBitmap();

  float unit() const { return unit_; }
  const RectF& card() const { return card_; }
  bitmap::wBitmap32* cardPicture() const { return cardPicture_.get(); }
  const bitmap::wBitmap32* eraseAllPicture() const { return eraseAll_.get(); }
  const os::Utf16String& label() const { return label_; }
  const float* widths() const { return widths_.values(); }
  float zoom() const { return zoom_; }
  // 0, 1 (the width list opened last) or 2 (the width adjuster opened last).
  int32_t popupState() const { return popupState_; }
  ControlBar::Touchable* popup() const { return popup_.get(); }
  // kind 0: the width list drawn with the plain pen's renderer; else the adjuster from
  // 0.1 to 25.0.
  std::unique_ptr<ControlBar::Touchable> newWidhSelector(int32_t kind, float left, float width, float height,
                                                         uint32_t now);

 protected:
  void layoutPictures(float panelLeft, float panelWidth, int32_t size) override;

 private:
  // The sample stroke onto the card.
  void drawCard(bitmap::wBitmap32* picture);
  // The eraser's tool id and the line info of width w.
  static Bytes toolId();
  static Bytes lineInfo(float w);

  float unit_ = 0;    // F
  float top_ = 0;     // J
  float bottom_ = 0;  // K
  float margin_ = 0;  // G
  RectF card_{0, 0, 0, 0};
  Ptr<bitmap::wBitmap32> cardPicture_;
  WidthSlots widths_{kNoWidth};
  float zoom_ = -1.0f;
  DWORD viewStyleColour_ = 0xFFFFFFFF;
  Ptr<bitmap::wBitmap32> eraseAll_;
  os::Utf16String label_;  // "Erase All" in the language pack
  int32_t popupState_ = 0;
  std::unique_ptr<ControlBar::Touchable> popup_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
