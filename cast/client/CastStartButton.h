// The push button of the cast windows (the dialog's start button, the key window's OK):
// a platform push button with the cast colours, moving to them in 200 ms whenever its
// enabled, pressed or hover state changes, its text in the colour of its state. UI
// thread of the owner.
#pragma once

#include "platform_windows/gui/CxPushButton.h"

namespace cast {

class CastStartButton : public platform_windows::CxPushButton {
 public:
  struct Look {
    BYTE alpha;
    COLORREF text;
    COLORREF back;
  };
  static constexpr Look kActive = {255, RGB(102, 170, 102), RGB(68, 222, 255)};  // pressed or hovered
  static constexpr Look kIdle = {255, RGB(85, 85, 85), RGB(136, 238, 255)};
  static constexpr Look kDisabled = {128, RGB(136, 136, 136), RGB(204, 204, 204)};

  CastStartButton();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) override;

  // The look of the current state.
  Look stateLook() const;
};

}  // namespace cast
