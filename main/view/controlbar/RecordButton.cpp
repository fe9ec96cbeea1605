/*
 * Turns the recorder's state word into a picture and a click action, and paints them with the
 * shared push button. setRecordingState picks both and sets the fade; drawImage then paints the
 * chosen picture, while draw adds the monitor beneath and the flash on top. layout has to render
 * the pictures first, since a null one is simply left out.
 */
#include "main/view/controlbar/RecordButton.h"

#include "main/view/barmenu/PalmSizeMeasure.h"

namespace main {
namespace view {
namespace controlbar {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

Ptr<wBitmap32> RecordButton::picture(int32_t id) const {
  // Seven eighths of the button: size 64 gives a side of 56, which with the top offset of 8 used
  // in draw reaches exactly 64.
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

void RecordButton::setRecordingState(int32_t recordingHere, uint32_t now, uint32_t stateWord) {
  recordingHere_ = recordingHere;
  // The pause bit is tested first, so 0xC0000000, with both bits set, counts as paused.
  if (stateWord & 0x80000000u) {
    action_ = kResumeAction;
    shown_ = kPausedPicture;
    fade_.set(255);
  } else if (stateWord & 0x40000000u) {
    flashStart_ = now;
    action_ = kPauseAction;
    shown_ = kPausePicture;
    fade_.restart(now, 255, kFadeInMs);
  } else {
    action_ = kResumeAction;
    shown_ = kRecordPicture;
    fade_.restart(now, 0, 0, 0);
  }
  stateWord_ = stateWord;
  bar()->invalidate(0);
}

bool RecordButton::draw(quillora::Canvas& canvas, uint32_t now) {
  const auto& box = bounds();
  const int32_t top = static_cast<int32_t>(static_cast<float>(size()) * 0.125f);
  if (recordingHere_ == 0 && monitor_) canvas.drawBitmapAt(monitor_.get(), static_cast<int32_t>(box.left), top, 255);
  const bool animating = PushButton::draw(canvas, now);
  if (action_ != kPauseAction) return animating;
  // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
  const int32_t t = static_cast<int32_t>(now - flashStart_) % kFlashCycleMs;
  const int32_t flash = recordFlashAlpha(t);
  if (flash < 0) {
    // The wait runs to 1700 in the cycle: t = 500 gives 1200.
    bar()->invalidate(1700 - t);
    return animating;
  }
  if (record_) canvas.drawBitmapAt(record_.get(), static_cast<int32_t>(box.left), top, flash);
  bar()->invalidate(0);
  return true;
}

void RecordButton::drawImage(quillora::Canvas& canvas, int32_t, uint32_t now) {
  const Ptr<wBitmap32>& shown = shown_ == kPausedPicture ? paused_ : shown_ == kPausePicture ? pause_ : record_;
  int32_t alpha = 0;
  if (fade_.advance(now, &alpha)) bar()->invalidate(0);
  if (shown && alpha > 0) canvas.drawBitmapAt(shown.get(), static_cast<int32_t>(bounds().left), static_cast<int32_t>(bounds().top), alpha);
}

bool RecordButton::up(float x, float y, uint32_t now) {
  // A release the base does not count as a click sends no action.
  if (!PushButton::up(x, y, now)) return false;
  bar()->action(action_);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace main
