// What the low-level mouse hook decides for each event: the event number reported to
// the board, the buttons held, and whether a press is taken over (kept from every
// window until all buttons are up). Hook thread only.
#pragma once

#include <cstdint>

namespace main::hooks {

// The board's mouse event numbers (client and non-client messages alike).
enum MouseEvent : int32_t {
  kMouseOther = 0,
  kMouseMove = 1,
  kMouseLeftDown = 2,
  kMouseLeftUp = 3,
  kMouseLeftDouble = 4,
  kMouseRightDown = 5,
  kMouseRightUp = 6,
  kMouseRightDouble = 7,
  kMouseMiddleDown = 8,
  kMouseMiddleUp = 9,
  kMouseMiddleDouble = 10,
};

// The event number of a window message (WM_MOUSEMOVE, WM_LBUTTONDOWN ... and their
// WM_NC forms); kMouseOther for the rest.
MouseEvent mouseEventOf(uint32_t message);

class MouseButtonState {
 public:
  // Asks whether the board takes over a press: (event, x, y) -> non-zero to take it.
  using Callback = int32_t (*)(int32_t event, int32_t x, int32_t y);
  // Moves the system cursor to (x, y).
  using MoveCursor = void (*)(int32_t x, int32_t y);

  // Handles one event; true when the event must not reach any window (a taken press).
  bool onEvent(MouseEvent event, int32_t x, int32_t y, Callback callback, MoveCursor moveCursor);
  void clear() { state_ = 0; }
  uint8_t state() const { return state_; }

  static constexpr uint8_t kTakenOver = 0x80;

 private:
  uint8_t state_ = 0;  // bit 0 left, 1 right, 2 middle held; kTakenOver
};

}  // namespace main::hooks
