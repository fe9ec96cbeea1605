/*
 * Turns the chosen eraser width into the tool id and line info handed to the bar, and runs the
 * panel shown beside the active button. Layout fixes the geometry and makes an empty card, which
 * is painted once a view zoom is known and again after widthChanged, a zoom change or refresh. A
 * press goes to an open popup first, then to the panel, then to the base button. Popups are owned
 * here but hold a pointer back to the button, so they must not outlive it.
 */
#include "platform/view/controlbar/EraserToolButton.h"

#include <cmath>

#include "os/Utf16.h"
#include "platform/Log.h"
#include "platform/document/ViewStyleColor.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/view/controlbar/PenPreview.h"
#include "platform/view/controlbar/RoundCorners.h"
#include "platform/view/controlbar/Selector.h"
#include "platform/view/controlbar/WidthSetting1.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr const char* kCategory = "QX";

}  // namespace

EraserToolButton::EraserToolButton(ControlBar* bar, int32_t index, ToolsInfo::EraserItem* item)
    : ToolButton(bar, index), label_(barText(bar, "EraserTool", "Erase All", "Erase All")) {
  if (!item) return;
  // Taken without a range check: a stored slot of 6 stays 6, and applyTool then falls back to
  // kNoWidth.
  widths_.setChosen(item->state[1]);
  for (int i = 0; i < kWidths; ++i) widths_.values()[i] = item->widths[i];
}

EraserToolButton::~EraserToolButton() { popup_.reset(); }

// Both popup kinds get this button as their IPenWidthes. The list's callback also captures it and
// asks for color(0) per sample, so a line rendered after refresh() has the new view-style colour.
std::unique_ptr<ControlBar::Touchable> EraserToolButton::newWidhSelector(int32_t kind, float left, float width,
                                                                         float height, uint32_t now) {
  if (kind != 0) return std::make_unique<WidthSetting1>(left, width, height, 0.1f, 25.0f, zoom_, this, now);
  auto list = std::make_unique<Selector>(
      this, left, width, height, zoom_, now,
      [this](float u, int32_t w, int32_t h, const preview::Wave& wave, const IRect& row) {
        return preview::plainLine(w, h, u, color(0), wave, row);
      });
  list->UpdateLinesBitmap();
  return list;
}

Bytes EraserToolButton::toolId() { return stroke::StrokeEraser::toolBytes(); }

Bytes EraserToolButton::lineInfo(float w) { return stroke::EraserLineInfo::toBytes(w); }

// Splits the panel into sevenths, two for "Erase All" and five for the card. With the panel 140
// wide at 60 and size 40, unit_ is 20, margin_ about 1.48, top_ about 9.48 and bottom_ about
// 35.19; the card then spans 101..196 by 6..37, a 95 x 31 picture.
void EraserToolButton::layoutPictures(float panelLeft, float panelWidth, int32_t size) {
  renderPictures(kIdlePicture, kActivePicture, size);
  const float s = static_cast<float>(size);
  unit_ = panelWidth / 7;
  margin_ = unit_ / 9 / 1.5f;
  top_ = margin_ + s / 5;
  bottom_ = s - s / 12 - margin_;
  const float f = unit_;
  const float l = panelLeft;
  card_.left = std::trunc(l + 2 * f + f / 12);
  card_.top = std::trunc(top_ - f / 6);
  card_.right = std::trunc(l + 2 * f + 5 * f - f / 5);
  card_.bottom = std::trunc(bottom_ + f / 10);
  // Dropped before the size test, so a panel too small for a card leaves none, and draw() and
  // updateBitmap() skip it.
  cardPicture_ = nullptr;
  const int32_t cardWidth = static_cast<int32_t>(card_.right - card_.left);
  const int32_t cardHeight = static_cast<int32_t>(card_.bottom - card_.top);
  if (cardWidth > 0 && cardHeight > 0) cardPicture_ = bitmap::wBitmap32::create(cardWidth, cardHeight);
  eraseAll_ = nullptr;
  if (BarPictures* pictures = bar()->pictures()) {
    const auto h = static_cast<int32_t>((bottom_ + f / 10) - (top_ - f / 6));
    eraseAll_ = pictures->render(kEraseAllPicture, static_cast<int32_t>(2 * f), h);
  }
}

bool EraserToolButton::draw(Canvas& canvas, uint32_t now) {
  bool animating = drawPicture(canvas, now, false, 0, 0);
  const int32_t a = advancePanelAlpha(now, &animating);
  // A fully faded panel ends the drawing here, so an open popup is neither drawn nor dropped until
  // the panel shows again.
  if (a <= 0) return animating;
  const float f = unit_;
  const float l = panel().left;
  // "Erase All" and its label get four fifths of the panel's alpha, 204 at 255, while the card
  // gets all of it.
  const int32_t soft = a * 204 / 255;
  if (eraseAll_) {
    canvas.drawBitmapAt(eraseAll_.get(), static_cast<int>(l + margin_), static_cast<int>(top_ - f / 6), soft);
  }
  const float s = static_cast<float>(size());
  canvas.setFont(2 * s / 7, 700);
  TextExtent extent{0, 0};
  if (canvas.getTextExtent(label_.c_str(), &extent)) {
    // Centres the label in the two units of "Erase All": with unit 20 and a text 30 wide it starts
    // 5 past the margin.
    const float x = l + margin_ + (2 * f - static_cast<float>(extent.cx)) / 2;
    canvas.drawText(label_.c_str(), x, bottom_ + f / 10 - s / 4, static_cast<DWORD>(soft) << 24,
                    barRightToLeft(bar()) ? TRUE : FALSE);
  }
  if (cardPicture_) {
    canvas.drawBitmapAt(cardPicture_.get(), static_cast<int>(card_.left), static_cast<int>(card_.top), a);
  }
  if (popup_) {
    if (popup_->draw(canvas, now)) {
      animating = true;
    } else {
      // A popup whose draw() returns false has finished. It goes before the repaint because its
      // destructor may still change the width slots the card shows.
      popup_.reset();  // the popup state stays
      updateBitmap();
    }
  }
  return animating;
}

// The popup may decline a press, which then goes on to the panel and can move the card to its next
// popup.
bool EraserToolButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  if (popup_ && popup_->down(x, y, outside, taken, now)) return true;
  const float l = panel().left;
  if (isActive() && outside == 0 && x >= l && x <= panel().right && y >= 0) {
    // The boundary belongs to the card: with the panel at 60 and unit 20, 99.5 clears the page and
    // 100 does not.
    if (x < l + 2 * unit_) {
      // The bar re-applies its header after the clear, so the header's tool is chosen again.
      bar()->action(ControlBar::kClearPageAction);
      return true;
    }
    bar()->invalidate(0);
    const float w = card_.right - card_.left;
    const float h = card_.bottom - card_.top;
    if (popup_ && popupState_ == 1) {
      popupState_ = 2;
      // Reset first, since a plain assignment would build the adjuster before the list's
      // destructor has put its widths back.
      popup_.reset();
      popup_ = newWidhSelector(1, card_.left, w, h, now);
    } else if (popup_ && popupState_ == 2) {
      // No popup is opened or destroyed here; the adjuster stays until its draw() returns false.
      popupState_ = 0;
    } else {
      // Reached with no popup, whatever popupState_ was left at, or with an adjuster still fading,
      // which is dropped at once.
      popupState_ = 1;
      if (popup_) {
        popup_.reset();
        updateBitmap();
      }
      popup_ = newWidhSelector(0, card_.left, w, h, now);
    }
    return true;
  }
  return ToolButton::down(x, y, outside, taken, now);
}

// Unlike down(), an open popup takes moves and releases entirely; the base button sees none of
// them.
void EraserToolButton::move(float x, float y, uint32_t now) {
  if (popup_) {
    popup_->move(x, y, now);
  } else {
    ToolButton::move(x, y, now);
  }
}

bool EraserToolButton::up(float x, float y, uint32_t now) {
  if (popup_) return popup_->up(x, y, now);
  return ToolButton::up(x, y, now);
}

// The colour is read before the repaint, which uses the stored copy.
void EraserToolButton::refresh() {
  viewStyleColour_ = document::getViewStyleColor();
  updateBitmap();
  bar()->invalidate(0);
}

void EraserToolButton::onChanged(int32_t) {
  if (!isActive()) return;
  const float z = viewZoom();
  if (z != zoom_) {
    zoom_ = z;
    updateBitmap();
  }
}

// Only state[1] and the widths are written, state[0] stays as it was. With no slot chosen, -1 is
// stored as 0xFF.
bool EraserToolButton::toItem(int32_t index, ToolsInfo::ToolItem* item) {
  if (index != this->index() || !item) return false;
  auto* eraser = dynamic_cast<ToolsInfo::EraserItem*>(item);
  if (!eraser) {
    logError(QX_HERE, kCategory, "toItem: entry %d is kind %d, not the eraser", static_cast<int>(index),
             static_cast<int>(item->kind));
    return false;
  }
  eraser->state[1] = static_cast<uint8_t>(widths_.chosen());
  for (int i = 0; i < kWidths; ++i) eraser->widths[i] = widths_.values()[i];
  return true;
}

void EraserToolButton::applyTool(uint32_t now, int32_t quiet) {
  activate(now);
  // Preset so that a missing slot still applies the tool, at 4.0. Slot 2 with width 8 gives the
  // line info 00 41 00 00 00.
  float w = kNoWidth;
  const int32_t slot = widths_.chosen();
  if (slot >= 0 && slot < kWidths) {
    w = widths_.values()[slot];
  } else {
    logError(QX_HERE, kCategory, "No Selected Eraser Width !!");
  }
  // Both calls hand over the same tool and line; only the loud one passes the width slot to be
  // stored.
  if (quiet != 0) {
    bar()->selectTool(toolId(), lineInfo(w), index());
  } else {
    bar()->updateTool(toolId(), lineInfo(w), index(), 0, static_cast<uint8_t>(slot));
  }
}

// The index is clamped, so 9 chooses slot 5, and the change is applied loudly.
bool EraserToolButton::selectWidth(int32_t widthIndex) {
  setSelectedWidthIndex(widthIndex);
  widthChanged(1, 0, bar()->now());
  return true;
}

int32_t EraserToolButton::setSelectedWidthIndex(int32_t index) { return widths_.choose(index); }

float EraserToolButton::setWidth(int32_t index, float value) { return widths_.set(index, value); }

float EraserToolButton::width(int32_t index) { return widths_.at(index); }

void EraserToolButton::widthChanged(BOOL apply, BOOL quiet, DWORD now) {
  bar()->invalidate(0);
  if (apply) {
    applyTool(now, quiet);
    // Hands the tool over a second time, so a loud change reaches the view as tool, save, tool.
    bar()->selectTool(toolId(), lineInfo(selectedWidth()), index());
  }
  updateBitmap();
}

float EraserToolButton::selectedWidth() {
  const int32_t slot = widths_.chosen();
  if (slot < 0 || slot >= kWidths) {
    logError(QX_HERE, kCategory, "No Selected Width !!");
    return kNoWidth;
  }
  return widths_.values()[slot];
}

void EraserToolButton::drawCard(bitmap::wBitmap32* picture) {
  // Scaled to the view: width 8 at zoom 2.0 is drawn 16 thick.
  preview::drawPlain(picture, selectedWidth() * zoom_, viewStyleColour_);
}

void EraserToolButton::updateBitmap() {
  // zoom_ starts at -1, meaning not yet known, and the card stays transparent until onChanged()
  // stores a real one.
  if (zoom_ < 0 || !cardPicture_) return;
  bitmap::wBitmap32& picture = *cardPicture_;
  const int32_t w = picture.width();
  const int32_t h = picture.height();
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = picture.row(y);
    for (int32_t x = 0; x < w; ++x) row[x] = kCardGrey;
  }
  drawCard(&picture);
  // Last, because the grey fill covers the corners too.
  cutRoundCorners(picture);
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
