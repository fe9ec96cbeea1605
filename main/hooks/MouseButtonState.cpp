/*
 * Turns window messages into board event numbers and tracks the held buttons to decide which
 * events are kept from the windows. mouseEventOf maps a message, changeOf says which button bit it
 * sets or clears, and onEvent applies that to state_ before it picks a path. A press from idle
 * asks the callback; later events go by the answer kept in kTakenOver.
 */
#include "main/hooks/MouseButtonState.h"

namespace main::hooks {

namespace {

constexpr uint8_t kButtonBits = 0x07;

// The button bit an event sets (down) or clears (up, double-click); 0 for neither.
struct ButtonChange {
  uint8_t set;
  uint8_t clear;
};

ButtonChange changeOf(MouseEvent event) {
  switch (event) {
    case kMouseLeftDown:
      return {1, 0};
    case kMouseLeftUp:
    case kMouseLeftDouble:
      return {0, 1};
    case kMouseRightDown:
      return {2, 0};
    case kMouseRightUp:
    case kMouseRightDouble:
      return {0, 2};
    case kMouseMiddleDown:
      return {4, 0};
    case kMouseMiddleUp:
    case kMouseMiddleDouble:
      return {0, 4};
    default:
      return {0, 0};
  }
}

}  // namespace

MouseEvent mouseEventOf(uint32_t message) {
  switch (message) {
    case 0x0200:  // WM_MOUSEMOVE
    case 0x00A0:  // WM_NCMOUSEMOVE
      return kMouseMove;
    case 0x0201:
    case 0x00A1:
      return kMouseLeftDown;
    case 0x0202:
    case 0x00A2:
      return kMouseLeftUp;
    case 0x0203:
    case 0x00A3:
      return kMouseLeftDouble;
    case 0x0204:
    case 0x00A4:
      return kMouseRightDown;
    case 0x0205:
    case 0x00A5:
      return kMouseRightUp;
    case 0x0206:
    case 0x00A6:
      return kMouseRightDouble;
    case 0x0207:
    case 0x00A7:
      return kMouseMiddleDown;
    case 0x0208:
    case 0x00A8:
      return kMouseMiddleUp;
    case 0x0209:
    case 0x00A9:
      return kMouseMiddleDouble;
    default:
      return kMouseOther;
  }
}

bool MouseButtonState::onEvent(MouseEvent event, int32_t x, int32_t y, Callback callback, MoveCursor moveCursor) {
  const uint8_t before = state_;
  const ButtonChange change = changeOf(event);
  state_ = static_cast<uint8_t>((state_ | change.set) & ~change.clear);
  // The state before the event picks the path, so a second button pressed after a refused one is
  // not offered to the callback.
  if (before != 0) {
    if (before & kTakenOver) {
      moveCursor(x, y);
      callback(event, x, y);
      if ((state_ & kButtonBits) == 0) {
        // Only kTakenOver is left here (0x81 with bit 0 cleared is 0x80); it must go too, or the
        // next press would not count as one from idle.
        state_ = 0;
        callback(kMouseOther, x, y);
      }
    }
    return false;
  }
  if ((state_ & kButtonBits) != 0 && callback(event, x, y) != 0) {
    moveCursor(x, y);
    state_ |= kTakenOver;
    return true;
  }
  return false;
}

}  // namespace main::hooks
