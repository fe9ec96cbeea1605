#include "main/view/controlbar/RecordButton.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

Ptr<wBitmap32> RecordButton::picture(int32_t id) const {
  const int32_t side = static_cast<int32_t>(0.875f * static_cast<float>(size()));
  auto* pictures = bar()->pictures();
  return pictures ? pictures->render(id, side, side) : nullptr;
}

void RecordButton::layout(float centreX, int32_t size) {
  PushButton::layout(centreX, size);
  pause_ = picture(kPausePicture);
  record_ = picture(kRecordPicture);
  paused_ = picture(kPausedPicture);
  monitor_ = picture(kMonitorPicture);
}

void RecordButton::setRecordingState(int32_t recordingHere, uint32_t, uint32_t stateWord) {
  recordingHere_ = recordingHere;
  stateWord_ = stateWord;
  if (stateWord & 0x80000000u) {
    action_ = kResumeAction;
    shown_ = kPausedPicture;
    fade_ = 255;
  } else if (stateWord & 0x40000000u) {
    action_ = kPauseAction;
    shown_ = kPausePicture;
    fade_ = 255;
  } else {
    action_ = kResumeAction;
    shown_ = kRecordPicture;
    fade_ = 0;
  }
}

bool RecordButton::draw(quillora::Canvas& canvas, uint32_t now) {
  if (recordingHere_ == 0 && monitor_) {
    const auto& box = bounds();
    canvas.drawBitmap(monitor_.get(), 0, 0, quillora::RectF{box.left, size() * 0.125f, box.right,
                                                             size() * 0.125f + (box.right - box.left)},
                      255);
  }
  return PushButton::draw(canvas, now);
}

void RecordButton::drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t) {
  const Ptr<wBitmap32>& shown = shown_ == kPausedPicture ? paused_ : shown_ == kPausePicture ? pause_ : record_;
  if (shown && fade_ > 0) canvas.drawBitmap(shown.get(), 0, 0, bounds(), alpha * fade_ / 255);
}

bool RecordButton::up(float x, float y, uint32_t now) {
  if (!PushButton::up(x, y, now)) return false;
  bar()->action(action_);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
