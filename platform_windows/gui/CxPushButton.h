// A windowless push button: its opacity, text colour and back colour move in 200 ms
// transitions between five looks (normal, hovered, pressed, pressed and hovered,
// disabled) whenever its state changes, and a click (press and release inside while
// enabled) is posted to the owner window as WM_COMMAND (id, BN_CLICKED, owner window).
// A hovered button holds the mouse capture until the pointer leaves it, a pressed one
// until the button is released. Derived buttons (check, link, combo box, the dialogs'
// own) override drawContent (slot 7) and drawFrame (slot 8). UI thread of the owner.
#pragma once

#include <functional>

#include "platform/gui/ColorTransition.h"
#include "platform_windows/gui/CxControl.h"

namespace platform_windows {

class CxPushButton : public CxControl {
 public:
  // Centred text; opacity 255, text 0x555555 on white.
  CxPushButton();

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;

  // Slot 7: the face in box. The meaning of extra and colour is the drawing class's:
  // here extra is not read and colour is the back colour; alpha is the text's opacity.
  // Sets drawnWidth / drawnHeight to the text's measured size.
  virtual void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box);
  // Slot 8: a 1-pixel rectangle around box in the current text colour.
  virtual void drawFrame(HDC dc, RECT box, DWORD now);

  // Starts a 200 ms transition from the values shown at now.
  void animateTo(BYTE alpha, COLORREF fore, COLORREF back, DWORD now);
  // The values shown at now; a transition that has run its time ends.
  BYTE currentAlpha(DWORD now);
  COLORREF currentForeColor(DWORD now);
  COLORREF currentBackColor(DWORD now);

  void enable(BOOL on);
  BOOL isEnabled() const { return enabled; }
  BOOL isPressed() const { return pressed; }
  BOOL isHover() const { return hover; }

 protected:
  // The look a subclass starts with, taken at its first draw (on the owner's clock).
  void startLook(BYTE alpha, COLORREF fore, COLORREF back);
  void applyStartLook(DWORD now);
  // Whether a colour transition still runs at now.
  bool transitionRunning(DWORD now) const { return colors_.running(now); }
  // Whether enabled, pressed or hover changed since the last transition (then the
  // states are taken as the new applied ones).
  bool takeStateChange();
  // The push button's look for the current state.
  void animateToPushLook(DWORD now);
  // The push button's draw at `at`: the look of its state, drawContent and drawFrame on
  // the off-screen picture, then finish, which may paint more and copies it back.
  void paintButton(CDC* dc, const RECT& at, const std::function<void(Offscreen&, DWORD)>& finish);

  BOOL enabled = TRUE;
  BOOL pressed = FALSE;  // the left button went down on it and has not come up
  BOOL hover = FALSE;    // the pointer is over it
  // The content size drawContent measured; the box's size until it measures.
  int drawnWidth = 0;
  int drawnHeight = 0;

 private:
  quillora::gui::ColorTransition colors_;
  BOOL appliedPressed_ = FALSE;
  BOOL appliedHover_ = FALSE;
  BOOL appliedEnabled_ = TRUE;
  bool lookPending_ = false;
  BYTE startAlpha_ = 255;
  COLORREF startFore_ = 0;
  COLORREF startBack_ = 0;
};

}  // namespace platform_windows
