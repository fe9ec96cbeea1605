/*
 * Runs a pen's button with its panel of colour swatches and width box, and at most one popup at a
 * time. A press goes to the popup first, then to the panel, then to the picture and the base
 * button; moves and releases go to the popup alone while there is one. The button owns the popup:
 * a press may start it fading, and draw deletes it once the popup's own draw returns false.
 * layoutPictures sets the geometry that drawing and hit tests share, and updateBitmap composes the
 * sample that drawPanel shows in the width box.
 */
#include "platform/view/controlbar/PenToolButton.h"

#include "platform/view/controlbar/RoundCorners.h"

#include <utility>

namespace quillora {
namespace view {
namespace controlbar {

PenToolButton::PenToolButton(ControlBar* bar, int32_t index, int32_t idleId, int32_t activeId)
    : ToolButton(bar, index), idleId_(idleId), activeId_(activeId) {}

PenToolButton::~PenToolButton() = default;

void PenToolButton::invalidate() { bar()->invalidate(0); }

void PenToolButton::toolsChanged() { bar()->postReloadTools(); }

void PenToolButton::dropPopup() {
  if (!popup_) return;
  // The popup goes first because its end can change the pen: a width adjuster dropped mid-drag
  // puts the old widths back, and the sample must be drawn from those.
  popup_.reset();
  updateBitmap();
}

// popupKind_ is not reset when a popup goes, so it has a meaning only while popup_ is set. The new
// popup is already built when the old one is destroyed here.
void PenToolButton::openPopup(int32_t kind, std::unique_ptr<ControlBar::Touchable> popup) {
  dropPopup();
  popupKind_ = kind;
  popup_ = std::move(popup);
}

float PenToolButton::swatchGrowAt(int32_t k, uint32_t now) const {
  if (k < 0 || k >= kMaxColors) return 1.0f;
  return swatchGrow_[k].value(now);
}

void PenToolButton::growSwatch(int32_t slot, float target, uint32_t now) {
  if (slot < 0 || slot >= kMaxColors) return;
  swatchGrow_[slot].restart(now, target, kSwatchMs);
}

void PenToolButton::layoutPictures(float panelLeft, float panelWidth, int32_t size) {
  renderPictures(idleId_, activeId_, size);
  const float p = panelWidth / static_cast<float>(kCells);
  pitch_ = p;
  // With a pitch of 30 and size 60, t is 3.33, the radius 2.22 and the swatch runs from y = 14.22
  // to 52.78. Its edges are drawn in by the radius to leave room for the chosen swatch's rim,
  // which then reaches from 12 to 55.
  const float t = p / 9;
  swatchRadius_ = t / 1.5f;
  const float r = swatchRadius_;
  swatchInsetLeft_ = t + r;
  swatchInsetRight_ = p - t - r;
  swatch_.top = static_cast<float>(size / 5) + r;
  swatch_.bottom = static_cast<float>(size - size / 12) - r;
  // The chosen swatch's rim grows to the radius, which has just been set anew, so its growth needs
  // the new target.
  if (offersColor(selectedColor_)) {
    growSwatch(selectedColor_, r, bar()->now());
    bar()->invalidate(0);
  }
  // Cut to whole pixels so that the picture made below fits the box one to one. A panel at 600
  // with pitch 30 and size 60 gives a box from 722 to 804 by 9 to 55, a picture of 82 x 46.
  widthBox_.left = static_cast<float>(static_cast<int32_t>(panelLeft + 4 * p + p / 12));
  widthBox_.top = static_cast<float>(static_cast<int32_t>(swatch_.top - p / 6));
  widthBox_.right = static_cast<float>(static_cast<int32_t>(panelLeft + 7 * p - p / 5));
  widthBox_.bottom = static_cast<float>(static_cast<int32_t>(swatch_.bottom + p / 10));
  const int32_t boxWidth = static_cast<int32_t>(widthBox_.right - widthBox_.left);
  const int32_t boxHeight = static_cast<int32_t>(widthBox_.bottom - widthBox_.top);
  preview_ = boxWidth >= 1 && boxHeight >= 1 ? bitmap::wBitmap32::create(boxWidth, boxHeight) : nullptr;
  if (preview_) preview_->Clear();
}

void PenToolButton::refresh() {
  updateBitmap();
  bar()->invalidate(0);
}

void PenToolButton::onChanged(int32_t) {
  // previewZoom_ stays as it was for an inactive pen, so a later call still sees the difference
  // and redraws the sample.
  if (!isActive() || !preview_) return;
  const float zoom = viewZoom();
  if (zoom != previewZoom_) {
    previewZoom_ = zoom;
    updateBitmap();
  }
}

bool PenToolButton::draw(Canvas& canvas, uint32_t now) {
  bool animating = drawPicture(canvas, now, true, selectedColor(0), selectedColor(1));
  // drawPanel stands left of the || so that it runs even when the picture is already animating.
  animating = drawPanel(canvas, now) || animating;
  if (popup_) {
    if (popup_->draw(canvas, now)) {
      animating = true;
    } else {
      dropPopup();
    }
  }
  if (animating) bar()->invalidate(0);
  return animating;
}

void PenToolButton::drawSwatch(Canvas& canvas, int32_t k, int32_t c, uint32_t now, bool* animating) {
  const float left = swatchLeft(k);
  const float right = swatchRight(k);
  float g = 1.0f;
  if (swatchGrow_[k].advance(now, &g)) *animating = true;
  const DWORD alpha = static_cast<DWORD>(c & 0xFF) << 24;
  // The white shape is larger by g on each side and shows as a rim around the colour drawn over
  // it. Both take the panel's alpha, and the top byte of the stored colour is masked off.
  canvas.drawRoundRect(left - g, swatch_.top - g, right + g, swatch_.bottom + g, swatchRadius_ + g, alpha | 0xFFFFFF,
                       -1.0f, nullptr);
  canvas.drawRoundRect(left, swatch_.top, right, swatch_.bottom, swatchRadius_, alpha | (colors_[k] & 0xFFFFFF), -1.0f,
                       nullptr);
}

bool PenToolButton::drawPanel(Canvas& canvas, uint32_t now) {
  bool animating = false;
  const int32_t c = advancePanelAlpha(now, &animating);
  if (c == 0) return animating;
  for (int32_t k = 0; k < colorSlots() && k < kMaxColors; ++k) drawSwatch(canvas, k, c, now, &animating);
  if (preview_) canvas.drawBitmap(preview_.get(), 0, 0, widthBox_, c);
  return animating;
}

bool PenToolButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  // The popup may fade here; it is deleted by draw, never under its own down.
  if (popup_ && popup_->down(x, y, outside, taken, now)) return true;
  if (hitPanel(x, y, outside, now)) return true;
  const RectF& picture = bounds();
  // A popup that let the press through may still be fading; without the !popup_ test the selector
  // would replace it at once.
  if (picture.left < x && x < picture.right && picture.top < y && y < picture.bottom && isActive() && !popup_ &&
      outside == 0) {
    openPopup(kToolSelector, std::make_unique<ToolSelector>(bar(), (picture.left + picture.right) / 2, index(),
                                                            &bar()->editableTools(), size(), this, now, selectorFlag_));
    return true;
  }
  return ToolButton::down(x, y, outside, taken, now);
}

void PenToolButton::move(float x, float y, uint32_t now) {
  if (popup_) {
    popup_->move(x, y, now);
  } else {
    ToolButton::move(x, y, now);
  }
}

bool PenToolButton::up(float x, float y, uint32_t now) {
  if (popup_) return popup_->up(x, y, now);
  return ToolButton::up(x, y, now);
}

bool PenToolButton::hitPanel(float x, float y, int32_t outside, uint32_t now) {
  const RectF& area = panel();
  if (!(area.left <= x && x <= area.right) || y < 0 || outside != 0 || !isActive()) return false;
  // Finds the cell under x; the last cell also takes the panel's right edge. With the panel at 600
  // and pitch 30, x = 675 stops at k = 2, since 675 is below 690.
  int32_t k = 0;
  while (k < kCells - 1 && !(x < area.left + static_cast<float>(k + 1) * pitch_)) ++k;
  if (k < kMaxColors) {
    // A slot the pen does not offer leaves the press unhandled, so down goes on with it.
    if (!offersColor(k)) return false;
    growSwatch(k, swatchRadius_, now);
    bar()->invalidate(0);
    if (k != selectedColor_) {
      growSwatch(selectedColor_, 1.0f, now);
      selectedColor_ = k;
      applyTool(now, 0);
    } else if (!popup_) {
      // Reached only without a popup: a press on the chosen swatch while the picker is still
      // fading opens no second one.
      openPopup(kColorPicker, std::make_unique<ColorPicker1>(colors_[k], area.left + static_cast<float>(k) * pitch_ + pitch_ / 2,
                                                             size(), this, now));
    }
    return true;
  }
  // The width box: list, adjuster, (the adjuster fades by itself: the tap lay outside
  // it), list.
  bar()->invalidate(0);
  const float boxWidth = widthBox_.right - widthBox_.left;
  const float boxHeight = widthBox_.bottom - widthBox_.top;
  if (popup_ && popupKind_ == kWidthList) {
    // Dropped before the call below, so the list is gone when the adjuster is built; openPopup
    // alone would build first and drop afterwards.
    dropPopup();
    openPopup(kWidthAdjuster, newWidhSelector(1, widthBox_.left, boxWidth, boxHeight, now));
  } else if (popup_ && popupKind_ == kWidthAdjuster) {
    // The adjuster is still there and fading. The changed kind sends the next press to the branch
    // that opens the list, even if draw has not yet deleted the adjuster.
    popupKind_ = kColorPicker;
  } else {
    openPopup(kWidthList, newWidhSelector(0, widthBox_.left, boxWidth, boxHeight, now));
  }
  return true;
}

// Leaves the popup open, so several colours can be tried in turn; setSelectedColor drops it at
// once.
void PenToolButton::colorPicked(DWORD color, uint32_t now) {
  if (offersColor(selectedColor_)) colors_[selectedColor_] = color;
  bar()->invalidate(0);
  applyTool(now, 1);
}

void PenToolButton::setSelectedColor(DWORD color) {
  dropPopup();
  if (offersColor(selectedColor_)) colors_[selectedColor_] = color;
  bar()->invalidate(0);
  applyTool(0, 1);
}

void PenToolButton::updateBitmap() {
  // There is nothing to compose before a zoom is known or when the box was too small for a
  // picture.
  if (previewZoom_ < 0 || !preview_) return;
  bitmap::wBitmap32& picture = *preview_;
  picture.Clear();
  drawPreview(&picture);
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  // Over a grey ramp, white at the left.
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = picture.row(y);
    for (int32_t x = 0; x < w; ++x) {
      // Runs from 255 at the left to just above 127 at the right; for w = 82 the last column is
      // 128.
      const uint32_t g = static_cast<uint32_t>(127 + 128 * (w - x) / w);
      const uint32_t pixel = row[x];
      const uint32_t a = pixel >> 24;
      if (a >= 255) continue;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        // Blends a colour not multiplied by its alpha. Half-transparent red, 80FF0000, over the
        // white left column becomes FFFF7F7F.
        out |= ((channel * a + (255 - a) * g) / 255) << shift;
      }
      row[x] = out;
    }
  }
  // Comes last, because the ramp makes the pixels opaque and would fill the cut corners again.
  cutRoundCorners(picture);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
