// One quick-launcher bar's behaviour: its state (hidden, minimised, expanded), the slide
// and fade animation on a 20-ms tick, the countdowns that minimise and hide it, presses
// in the edge zone, and the gestures of a press it has taken (click, long press, right
// click, drag). The window, timer, keys and commands are the Host's. UI thread only: the
// hook thread decides claims from a copy of claimRect(), never from this object.
#pragma once

#include <cstdint>
#include <vector>

#include "main/quicklauncher/LauncherGeometry.h"

namespace main {
namespace quicklauncher {

enum LauncherState : int32_t { kHidden = 0, kMinimised = 1, kExpanded = 2 };
enum ModeBit : int32_t { kAutoMinimise = 1, kAutoHide = 2 };

// The mouse events of the hook, numbered from WM_MOUSEMOVE as 1.
enum HookEvent : int32_t {
  kMove = 1,
  kLeftDown = 2,
  kLeftUp = 3,
  kRightDown = 5,
  kRightUp = 6,
  kMiddleDown = 8,
  kMiddleUp = 9,
};

enum Command : uint32_t {
  kCommandShowTrayMenu = 32771,
  kCommandAnnotation = 32774,
  kCommandCrop = 32775,
  kCommandDocument = 32776,
  kCommandDocumentWindow = 32878,
  kCommandSplit = 32879,
};
constexpr uint32_t kShowSettingsMessage = 1524;
constexpr uint32_t kRemoteSettingsCommand = 32608;
constexpr uint32_t kRemotePage = 6;

constexpr int32_t kIdleTicks = 500;
constexpr int32_t kSiblingIdleTicks = 1000;
constexpr uint32_t kLongPressMs = 1000;

struct Key {
  uint16_t virtualKey;
  bool up;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual void startTimer() = 0;
  virtual void stopTimer() = 0;
  virtual uint32_t tickCount() = 0;
  virtual void raise() = 0;             // topmost band and the top of it
  virtual void reassertTopmost() = 0;   // topmost band only
  virtual void redraw() = 0;            // compose and show again
  // Whether (x, y) lies on this bar's own window (and not on one above it).
  virtual bool windowAt(int32_t x, int32_t y) = 0;
  virtual void postCommand(uint32_t command) = 0;
  virtual void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual void sendKeys(const std::vector<Key>& keys) = 0;
  virtual void storePosition(uint32_t value) = 0;  // QuickLauncherPosition of the monitor
  virtual void controlRecorder(int32_t action) = 0;  // 0 resume, 1 pause, 2 stop
  virtual void castAt(int32_t x, int32_t y, int32_t click) = 0;
};

class LauncherBar {
 public:
  LauncherBar(int32_t side, Host& host) : side_(side), host_(host) {}
  void setSibling(LauncherBar* sibling) { sibling_ = sibling; }

  // A new window: the start state for the mode word.
  void start(int32_t mode);
  // Placed on a monitor with its settings; unplaced when screen is empty. The whole bar
  // stands inside workArea (the monitor's, without its task bars), at its left or right
  // edge; an empty or disjoint workArea is taken as the screen.
  void place(const Rect& screen, const Rect& workArea, int32_t dpiY, int32_t buttonFlags, uint32_t storedPosition);
  void unplace() { screen_ = work_ = Rect(); }
  // The window went or the bar was hidden: no tick runs any more.
  void stopAnimation() { timer_ = false; }
  bool placed() const { return !screen_.empty(); }

  // The bar's geometry for its current state, as the next compose shows it. When the stack
  // had to be moved down from the screen top, the corrected fraction is stored.
  struct Layout {
    Scaled scaled;
    Stack stack;
    Rect window, bar;
    int32_t shift = 0;
    std::vector<int32_t> buttons;
  };
  Layout layout();

  // The 20-ms tick.
  void onTick();
  // A press that the hook took for this bar (every event until the buttons are up).
  void onClaimedEvent(int32_t event, int32_t x, int32_t y);
  // A button down that no bar took.
  void onOtherPress(int32_t x, int32_t y);

  void setRecordingState(uint32_t state, bool onThisScreen);
  void setCastState(uint32_t state, bool onThisScreen);

  // Where presses are taken: empty while hidden or not placed.
  Rect claimRect();

  int32_t side() const { return side_; }
  int32_t state() const { return state_; }
  int32_t slide() const { return slide_; }
  int32_t alpha() const { return alpha_; }
  int32_t countdown() const { return countdown_; }
  int32_t gesture() const { return gesture_; }
  bool dragging() const { return dragging_; }
  float position() const { return position_; }
  int32_t buttonFlags() const { return buttonFlags_; }
  uint32_t recordingState() const { return recordingState_; }
  uint32_t castState() const { return castState_; }
  bool recordingBlink() const { return recordingBlink_; }
  bool castBlink() const { return castBlink_; }
  bool recordingHere() const { return recordingHere_; }
  bool castHere() const { return castHere_; }
  const Rect& screen() const { return screen_; }
  const Rect& workArea() const { return work_; }
  bool timerRunning() const { return timer_; }

 private:
  void setState(int32_t state, int32_t countdown);
  void runTimer();
  void haltTimer();
  void animate(bool& changed);
  bool processGesture();
  void endPress();
  void clickAction(int32_t button);
  void longAction(int32_t button);
  int32_t hitLast();
  bool needsTimer() const;

  const int32_t side_;
  Host& host_;
  LauncherBar* sibling_ = nullptr;
  Rect screen_;
  Rect work_;  // inside screen_
  int32_t dpiY_ = 96;
  int32_t mode_ = 0;
  int32_t buttonFlags_ = 0;
  float position_ = kDefaultPosition;
  int32_t state_ = kExpanded;
  int32_t slide_ = 256;
  int32_t alpha_ = 255;
  int32_t countdown_ = -1;
  bool timer_ = false;
  int32_t gesture_ = 0;
  bool pressed_ = false;
  int32_t pressedButton_ = kNoButton;
  int32_t pressX_ = 0, pressY_ = 0;
  uint32_t pressTick_ = 0;
  int32_t lastX_ = 0, lastY_ = 0;
  bool dragging_ = false;
  int32_t dragOffset_ = 0;
  int32_t dragY_ = 0;
  uint32_t recordingState_ = 0;
  uint32_t castState_ = 0;
  bool recordingHere_ = true, castHere_ = true;
  bool recordingBlink_ = false, castBlink_ = false;
};

}  // namespace quicklauncher
}  // namespace main
