/*
 * Takes a button through idle, pressed, moved off and active, and restarts the raise, crossfade
 * and panel fade as the state changes. The two drawing helpers advance those animations and ask
 * for further frames while they run. layout has to come before drawing, because it sets the size,
 * the horizontal bounds and the pictures, while drawPicture sets the vertical bounds from the
 * current raise.
 */
#include "platform/view/controlbar/ToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

ToolButton::ToolButton(ControlBar* bar, int32_t index) : bar_(bar), index_(index) {}

void ToolButton::renderPictures(int32_t idleId, int32_t activeId, int32_t size) {
  BarPictures* pictures = bar_->pictures();
  Ptr<bitmap::wBitmap32>* targets[2] = {&scaled_, &activeScaled_};
  const int32_t ids[2] = {idleId, activeId};
  for (int i = 0; i < 2; ++i) {
    int32_t w = 0, h = 0;
    *targets[i] = nullptr;
    if (!pictures || !pictures->pictureSize(ids[i], &w, &h) || w <= 0) continue;
    // The product is taken in 64 bits before dividing: size 40 with a 100 x 150 picture gives
    // height 60.
    const int32_t height = static_cast<int32_t>(static_cast<int64_t>(size) * h / w);
    *targets[i] = pictures->render(ids[i], size, height);
  }
  // Both pictures are drawn into bounds of this height, which comes from the active one alone.
  imageHeight_ = activeScaled_ ? static_cast<float>(activeScaled_->height()) : 0.0f;
}

float ToolButton::viewZoom() const {
  ControlBar::Listener* listener = bar_->barListener();
  return listener ? static_cast<float>(listener->query(3)) / 1000.0f : 0.0f;
}

void ToolButton::layout(float centreX, float panelLeft, float panelWidth, int32_t size) {
  size_ = size;
  bounds_.left = centreX - static_cast<float>(size / 2);
  bounds_.right = centreX + static_cast<float>(size / 2);
  bounds_.top = 0;
  bounds_.bottom = 0;
  panel_ = RectF{panelLeft, 0, panelLeft + panelWidth, static_cast<float>(size)};
  layoutPictures(panelLeft, panelWidth, size);
  // activate derives the raise from size_, so it must follow the assignment above.
  if (state_ == kActive) activate(bar_->now());
  refresh();
}

bool ToolButton::drawPicture(Canvas& canvas, uint32_t now, bool pen, DWORD colour1, DWORD colour2) {
  float raise = 0;
  bool animating = raise_.advance(now, &raise);
  // With size 40 the top is 4 at rest and about -22.7 when fully raised.
  bounds_.top = raise + static_cast<float>(size_ / 10);
  bounds_.bottom = bounds_.top + imageHeight_;
  int32_t h = 0;
  // advance stands first so that a running raise cannot short-circuit it.
  animating = highlight_.advance(now, &h) || animating;
  auto drawOne = [&](const bitmap::wBitmap32* bitmap, int alpha) {
    if (!bitmap) return;
    if (pen) {
      canvas.drawPenTool(bitmap, 0, 0, bounds_, alpha, colour1, colour2);
    } else {
      canvas.drawBitmap(bitmap, 0, 0, bounds_, alpha);
    }
  };
  if (h <= 0) {
    drawOne(scaled_.get(), 255);
  } else if (h < 255) {
    drawOne(scaled_.get(), 255 - h);
    drawOne(activeScaled_.get(), h);
  } else {
    drawOne(activeScaled_.get(), 255);
  }
  // Nothing else may redraw the bar while the button rises or sinks (the eraser and the
  // third tool have no other animation): each frame asks for the next.
  if (animating) bar_->invalidate(0);
  return animating;
}

// Never clears *animating, so the caller must initialise it.
int32_t ToolButton::advancePanelAlpha(uint32_t now, bool* animating) {
  int32_t alpha = 0;
  if (panelAlpha_.advance(now, &alpha)) {
    *animating = true;
    bar_->invalidate(0);
  }
  return alpha;
}

bool ToolButton::down(float x, float y, int32_t outside, int32_t, uint32_t now) {
  // y is tested against 0, not bounds_.top, so the part risen above the band takes no press.
  if (x < bounds_.left || x > bounds_.right || y < 0 || outside != 0) return false;
  if (state_ == kActive) return true;
  state_ = kPressed;
  highlight_.restart(now, 255, 1000);
  bar_->invalidate(0);
  return true;
}

void ToolButton::move(float x, float y, uint32_t now) {
  // Moving back inside does not restore kPressed; the release then ends in kIdle without applying
  // the tool.
  if (bounds_.left < x && x < bounds_.right && y > 0) return;
  if (state_ != kPressed) return;
  state_ = kMovedOff;
  highlight_.restart(now, 0, 100);
  bar_->invalidate(0);
}

bool ToolButton::up(float, float, uint32_t now) {
  if (state_ == kActive) return true;
  if (state_ == kPressed) {
    applyTool(now, 0);
    return true;
  }
  state_ = kIdle;
  return false;
}

void ToolButton::applyTool(uint32_t now, int32_t) { activate(now); }

void ToolButton::activate(uint32_t now) {
  state_ = kActive;
  // state_ is already kActive here, so an onChanged override that checks isActive() sees the new
  // state.
  onChanged(3);
  raise_.restart(now, -static_cast<float>(size_) / 1.5f, kRaiseMs);
  highlight_.restart(now, 255, kRaiseMs);
  panelAlpha_.restart(now, 255, kPanelMs);
  bar_->invalidate(0);
}

void ToolButton::deactivate(uint32_t now) {
  if (state_ != kActive) return;
  state_ = kIdle;
  raise_.restart(now, 0.0f, kRaiseMs);
  highlight_.restart(now, 0, kRaiseMs);
  panelAlpha_.restart(now, 0, kPanelMs);
  bar_->invalidate(0);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
