/*
 * Runs one launcher bar as a state machine driven by ticks and mouse events. Mouse events only
 * note the point, the pressed button and a gesture code; the next tick interprets them in
 * processGesture, then steps the countdown, slide and fade, and asks the host for one redraw if
 * something changed. Geometry is not cached: layout() derives it from the present state for hit
 * tests and claims. A bar writes its sibling's state directly, so both must be used on the same
 * thread.
 */
#include "main/quicklauncher/LauncherBar.h"

#include <algorithm>
#include <cstdlib>

namespace main {
namespace quicklauncher {

namespace {

constexpr uint32_t kBits = 0xC0000000u;
constexpr uint32_t kRunning = 0x40000000u;  // bits 31..30 = 01: recording, not paused
constexpr uint16_t kVkEscape = 0x1B, kVkNext = 0x22, kVkPrior = 0x21, kVkMenu = 0x12, kVkF4 = 0x73;

// Lit for ticks 1901 to 2047 of each 2048 ms. As 2048 divides 2^32, the rhythm stays even when the
// tick count wraps.
bool blinkPhase(uint32_t tick) { return (tick & 2047u) > 1900u; }

}  // namespace

void LauncherBar::start(int32_t mode) {
  mode_ = mode;
  alpha_ = 255;
  gesture_ = 0;
  pressed_ = dragging_ = false;
  recordingState_ = castState_ = 0;
  recordingBlink_ = castBlink_ = false;
  recordingHere_ = castHere_ = true;
  if (mode_ & kAutoMinimise) {
    state_ = kMinimised;
    slide_ = 0;
    countdown_ = kIdleTicks;
    runTimer();
  } else {
    state_ = kExpanded;
    slide_ = 256;
    countdown_ = -1;
  }
}

void LauncherBar::place(const Rect& screen, const Rect& workArea, int32_t dpiY, int32_t buttonFlags,
                        uint32_t storedPosition) {
  if (screen.empty()) {
    unplace();
    return;
  }
  // Only a change of screen touches the timer; a new dpi, work area or button set on the same
  // screen leaves a running animation alone.
  if (screen != screen_) {
    if (mode_ & kAutoMinimise) {
      runTimer();
    } else {
      haltTimer();
    }
  }
  screen_ = screen;
  work_ = {std::max(workArea.left, screen.left), std::max(workArea.top, screen.top),
           std::min(workArea.right, screen.right), std::min(workArea.bottom, screen.bottom)};
  if (work_.empty()) work_ = screen;
  dpiY_ = dpiY;
  buttonFlags_ = buttonFlags;
  position_ = positionFromStored(storedPosition);
}

LauncherBar::Layout LauncherBar::layout() {
  Layout out;
  out.scaled = scaleFor(screen_, dpiY_);
  out.buttons = buttonsFor(buttonFlags_, recordingState_, castState_);
  out.stack = stackFor(screen_, out.scaled, position_, static_cast<int32_t>(out.buttons.size()));
  if (out.stack.corrected) {
    // Written once per correction: the truncated fraction may fall a pixel short again.
    if (position_ != positionFromStored(out.stack.storedPosition)) host_.storePosition(out.stack.storedPosition);
    // Taking the value back from its stored form makes the next layout() compare equal, so the
    // same correction is not written again.
    position_ = positionFromStored(out.stack.storedPosition);
  }
  // This shift changes only the returned copy. position_ keeps the stored place, so a smaller work
  // area does not overwrite it.
  out.stack = keptInside(out.stack, out.scaled, work_);
  out.window = windowRect(work_, out.scaled, out.stack, side_);
  out.bar = barRect(work_, out.scaled, out.stack, side_, slide_);
  out.shift = slideShift(out.scaled, slide_);
  return out;
}

Rect LauncherBar::claimRect() {
  if (!placed() || state_ == kHidden) return Rect();
  return layout().bar;
}

void LauncherBar::runTimer() {
  if (!timer_) host_.startTimer();
  timer_ = true;
}

void LauncherBar::haltTimer() {
  if (timer_) host_.stopTimer();
  timer_ = false;
}

// Leaves slide_ and alpha_ where they are, so the animation continues from the present look; the
// timer is started because a resting bar has no ticks to animate with.
void LauncherBar::setState(int32_t state, int32_t countdown) {
  state_ = state;
  countdown_ = countdown;
  runTimer();
}

bool LauncherBar::needsTimer() const {
  return countdown_ > 0 || (recordingState_ & kBits) == kRunning || (castState_ & 0x80000000u) != 0;
}

void LauncherBar::animate(bool& changed) {
  const int32_t oldSlide = slide_, oldAlpha = alpha_;
  switch (state_) {
    case kHidden: {
      slide_ = std::max(0, slide_ - 40);
      // From 255 in steps of 4, 63 ticks leave 3; the 64th sets 0 and ends the ticking.
      const bool last = alpha_ <= 4;
      alpha_ = last ? 0 : alpha_ - 4;
      if (last) {
        countdown_ = -1;
        haltTimer();
      }
      break;
    }
    case kMinimised:
      slide_ = std::max(0, slide_ - 40);
      alpha_ = std::min(255, alpha_ + 20);
      break;
    default: {
      slide_ = std::min(256, slide_ + 40);
      alpha_ = std::min(255, alpha_ + 20);
      const uint32_t now = host_.tickCount();
      const bool recording = (recordingState_ & kBits) == kRunning && blinkPhase(now);
      const bool cast = (castState_ & 0x80000000u) != 0 && blinkPhase(now);
      if (recording != recordingBlink_ || cast != castBlink_) changed = true;
      recordingBlink_ = recording;
      castBlink_ = cast;
      break;
    }
  }
  // Done on arrival at either end of the slide or at full opacity, not on each step.
  if (state_ != kHidden && ((slide_ != oldSlide && (slide_ == 0 || slide_ == 256)) ||
                            (alpha_ != oldAlpha && alpha_ == 255))) {
    host_.reassertTopmost();
  }
  if (slide_ != oldSlide || alpha_ != oldAlpha) changed = true;
}

void LauncherBar::onTick() {
  bool changed = false;
  // Goes first because a gesture may restart the countdown, which this same tick then lowers: 500
  // reads 499 afterwards.
  if (gesture_ != 0 && processGesture()) changed = true;
  bool reachedZero = false;
  if (countdown_ > 0) reachedZero = --countdown_ == 0;
  // A countdown of -1 means none is running and still animates, which keeps the blink going. A
  // hidden bar's countdown stays at 0 while it fades, hence the test of the state.
  if (countdown_ != 0 || state_ == kHidden) animate(changed);
  if (reachedZero) {
    if (state_ == kMinimised) {
      if ((mode_ & (kAutoMinimise | kAutoHide)) == (kAutoMinimise | kAutoHide)) {
        state_ = kHidden;
      } else {
        countdown_ = -1;
        haltTimer();
      }
    } else if (state_ == kExpanded) {
      setState(kMinimised, kIdleTicks);
      if (sibling_) sibling_->setState(kMinimised, kIdleTicks);
    }
    changed = true;
  }
  if (changed) host_.redraw();
}

int32_t LauncherBar::hitLast() {
  const Layout now = layout();
  return hitTest(now.bar, now.scaled, now.buttons, lastX_, lastY_);
}

void LauncherBar::onClaimedEvent(int32_t event, int32_t x, int32_t y) {
  lastX_ = x;
  lastY_ = y;
  switch (event) {
    case kLeftDown:
    case kRightDown:
    case kMiddleDown:
      if (state_ == kHidden) return;
      pressedButton_ = host_.windowAt(x, y) ? hitLast() : kNoButton;
      pressed_ = true;
      runTimer();
      // Gesture codes: 0 none, 1 left held, 2 right or middle held, 3 left released, 4 right or
      // middle released. A further button pressed meanwhile does not change the kind.
      if (gesture_ == 0) gesture_ = event == kLeftDown ? 1 : 2;
      pressX_ = x;
      pressY_ = y;
      pressTick_ = host_.tickCount();
      dragging_ = false;
      return;
    case kLeftUp:
      if (gesture_ == 1) gesture_ = 3;
      return;
    case kRightUp:
    case kMiddleUp:
      if (gesture_ == 2) gesture_ = 4;
      return;
    default:
      return;
  }
}

void LauncherBar::onOtherPress(int32_t x, int32_t y) {
  lastX_ = x;
  lastY_ = y;
  if (!placed()) return;
  const int32_t zone = edgeZone(screen_);
  if (!screen_.contains(x, y)) return;
  const bool leftZone = x < screen_.left + zone;
  const bool rightZone = x >= screen_.right - zone;
  if (!leftZone && !rightZone) return;
  const bool autoMinimise = (mode_ & kAutoMinimise) != 0;
  if (state_ == kHidden) {
    if (!autoMinimise) return;
    setState(kMinimised, kIdleTicks);
    if (sibling_) sibling_->setState(kMinimised, kIdleTicks);
  } else if (state_ == kMinimised) {
    if (!autoMinimise) return;
    const bool ownZone = side_ == 1 ? leftZone : rightZone;
    if (sibling_ && sibling_->state_ == kExpanded && ownZone) {
      // Read before setState overwrites it. The bar takes over the time its sibling had left, so
      // swapping sides does not prolong the expansion.
      const int32_t former = sibling_->countdown_;
      sibling_->setState(kMinimised, kSiblingIdleTicks);
      setState(kExpanded, former);
    }
  }
  host_.raise();
}

bool LauncherBar::processGesture() {
  // Each tick of a gesture sets running countdowns of both bars back to 500, so neither minimises
  // or hides under a held button. A countdown of -1 stays off.
  for (LauncherBar* bar : {this, sibling_}) {
    if (bar && bar->countdown_ > 0 && (bar->state_ == kMinimised || bar->state_ == kExpanded)) {
      bar->countdown_ = kIdleTicks;
    }
  }
  const Layout now = layout();
  if (dragging_) {
    if (gesture_ == 1) {
      const int32_t lowest = work_.top + now.scaled.top + now.scaled.middle;
      const int32_t highest = work_.bottom - now.scaled.bottom;
      // Halves the gap to the pointer each tick. With the anchor at 675, a press at 700 and the
      // pointer now at 400, the offset is 25 and the target 375: y goes 525, 450, 412 and so on.
      int32_t y = (lastY_ + dragY_ - dragOffset_) / 2;
      y = std::max(lowest, std::min(highest, y));
      dragY_ = y;
      position_ = clampPosition(static_cast<float>(y - screen_.top) / static_cast<float>(screen_.height()));
      // The sibling is redrawn here because its own timer may be stopped.
      if (sibling_) {
        sibling_->position_ = position_;
        sibling_->host_.redraw();
      }
      return true;
    }
    host_.storePosition(static_cast<uint32_t>(static_cast<int32_t>(position_ * 65536.0f)));
    endPress();
    return true;
  }
  // Unsigned subtraction gives the right duration even if the tick count wrapped during the press.
  const uint32_t held = host_.tickCount() - pressTick_;
  // A long press acts while the button is still down. endPress then clears the gesture, so the
  // later release finds nothing to finish. A right or middle release takes the same path without
  // the wait.
  if (held > kLongPressMs || gesture_ == 4) {
    if (hitTest(now.bar, now.scaled, now.buttons, lastX_, lastY_) == pressedButton_ && state_ != kMinimised) {
      longAction(pressedButton_);
    }
    endPress();
    return true;
  }
  if (gesture_ == 1) {
    const int32_t limit = now.scaled.middle / 3;
    if (std::abs(lastX_ - pressX_) > limit || std::abs(lastY_ - pressY_) > limit) {
      dragging_ = true;
      // From where the bar is shown, which may lie above its stored place.
      dragOffset_ = pressY_ - now.stack.anchor;
      dragY_ = now.stack.anchor;
    }
    return false;
  }
  if (gesture_ == 3) {
    if (hitTest(now.bar, now.scaled, now.buttons, lastX_, lastY_) == pressedButton_) {
      if (state_ == kMinimised) {
        setState(kExpanded, kIdleTicks);
        // The sibling gets 1000 ticks against 500 here, so it does not run out and hide before the
        // expanded bar minimises.
        if (sibling_) sibling_->setState(kMinimised, kSiblingIdleTicks);
      } else if (state_ == kExpanded) {
        clickAction(pressedButton_);
      }
    }
    endPress();
    return true;
  }
  return false;
}

void LauncherBar::endPress() {
  gesture_ = 0;
  pressed_ = false;
  dragging_ = false;
  if (!needsTimer()) haltTimer();
}

void LauncherBar::clickAction(int32_t button) {
  switch (button) {
    case kMain: host_.postCommand(kCommandDocument); break;
    case kNoteWindow: host_.postCommand(kCommandDocumentWindow); break;
    case kSplitNote: host_.postCommand(kCommandSplit); break;
    case kRemoteSettings: host_.postMessage(kShowSettingsMessage, kRemoteSettingsCommand, kRemotePage); break;
    case kPageDown: host_.sendKeys({{kVkNext, false}, {kVkNext, true}}); break;
    case kPageUp: host_.sendKeys({{kVkPrior, false}, {kVkPrior, true}}); break;
    case kRecorder: host_.controlRecorder((recordingState_ & 0x80000000u) ? 0 : 1); break;
    case kCast: {
      const Layout now = layout();
      host_.castAt((now.bar.left + now.bar.right) / 2, (now.bar.top + now.bar.bottom) / 2, 1);
      break;
    }
    case kCrop: host_.postCommand(kCommandCrop); break;
    case kAnnotation: host_.postCommand(kCommandAnnotation); break;
    case kEscape: host_.sendKeys({{kVkEscape, false}, {kVkEscape, true}}); break;
    default: break;
  }
}

void LauncherBar::longAction(int32_t button) {
  switch (button) {
    case kMain: host_.postCommand(kCommandShowTrayMenu); break;
    case kRecorder: host_.controlRecorder(2); break;
    case kCast: {
      const Layout now = layout();
      host_.castAt((now.bar.left + now.bar.right) / 2, (now.bar.top + now.bar.bottom) / 2, 0);
      break;
    }
    // Alt goes down first and up last, so that F4 arrives while it is held.
    case kEscape: host_.sendKeys({{kVkMenu, false}, {kVkF4, false}, {kVkF4, true}, {kVkMenu, true}}); break;
    default: break;
  }
}

void LauncherBar::setRecordingState(uint32_t state, bool onThisScreen) {
  recordingState_ = state;
  recordingHere_ = onThisScreen;
  if ((state & kBits) == kRunning) runTimer();
}

void LauncherBar::setCastState(uint32_t state, bool onThisScreen) {
  castState_ = state;
  castHere_ = onThisScreen;
  castBlink_ = false;
  if (state & 0x80000000u) runTimer();
}

}  // namespace quicklauncher
}  // namespace main
