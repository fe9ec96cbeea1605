// The record button beside the logo on the document bars: the recorder's state as a
// picture (pause sign while recording, struck-through camera while paused, a monitor
// behind when the recording is on another screen) and the action that pauses (25) or
// resumes (24). While recording the pause picture fades in and the record picture
// flashes over it in the last 300 ms of every two seconds. UI thread.
#pragma once

#include <cstdint>

#include "platform/bitmap/wBitmap32.h"
#include "platform/view/controlbar/LinearAnimation.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {
namespace controlbar {

class RecordButton : public quillora::view::controlbar::PushButton {
 public:
  static constexpr int32_t kPausePicture = 1029;
  static constexpr int32_t kRecordPicture = 1031;
  static constexpr int32_t kPausedPicture = 1039;
  static constexpr int32_t kMonitorPicture = 1047;
  static constexpr int32_t kResumeAction = 24;
  static constexpr int32_t kPauseAction = 25;

  explicit RecordButton(quillora::view::controlbar::ControlBar* bar) : PushButton(bar, 0, 0) {}

  void layout(float centreX, int32_t size) override;
  bool draw(quillora::Canvas& canvas, uint32_t now) override;
  void drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t now) override;
  // A click sends the current action.
  bool up(float x, float y, uint32_t now) override;

  // The recorder's state word: bit 30 recording, bit 31 paused.
  void setRecordingState(int32_t recordingHere, uint32_t now, uint32_t stateWord);

  int32_t actionCode() const { return action_; }
  int32_t shownPicture() const { return shown_; }
  int32_t fadeAt(uint32_t now) const { return fade_.value(now); }
  uint32_t flashStart() const { return flashStart_; }
  static constexpr int32_t kFadeInMs = 500;
  static constexpr int32_t kFlashCycleMs = 2000;

 private:
  quillora::Ptr<quillora::bitmap::wBitmap32> picture(int32_t id) const;

  quillora::Ptr<quillora::bitmap::wBitmap32> pause_, record_, paused_, monitor_;
  int32_t action_ = kResumeAction;
  int32_t shown_ = kRecordPicture;
  quillora::view::controlbar::LinearAnimation<int32_t> fade_{0};
  uint32_t flashStart_ = 0;
  uint32_t stateWord_ = 0;
  int32_t recordingHere_ = 1;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
