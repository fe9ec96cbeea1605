/*
 * Shows the kinds a pen slot can be switched to and edits the tool list when one is tapped. The
 * constructor fixes the whole layout: it renders the pictures, finds the entry matching the slot's
 * kind and stores the x of each entry and of the add button. draw paints from these stored
 * positions and down hit-tests against them, so a change to the geometry must be made in both. y
 * is 0 at the top of the bar and negative above it. One alpha animation drives both fades, and
 * draw returns false once it reaches 0.
 */
#include "platform/view/controlbar/ToolSelector.h"

#include <utility>

#include "platform/view/controlbar/BarTexts.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

// Only the low byte of a is kept and any alpha already in colour is dropped: 0x333333 with 128
// gives 0x80333333.
DWORD withAlpha(DWORD colour, int32_t a) { return (static_cast<DWORD>(a & 0xFF) << 24) | (colour & 0xFFFFFF); }

}  // namespace

// The position in this table is the index used by pictures_, currentEntry_ and Shown::entry, and
// the constructor's loops repeat its length of 9.
const ToolSelector::Entry ToolSelector::kEntries[9] = {
    {ToolsInfo::kChalk, 1126, 0xA09F9F, 0xA09F9F, "Chalk"},
    {ToolsInfo::kMarkerPen, 1013, 0, 0, "Marker pen"},
    {ToolsInfo::kHighlighter, 1049, 0x60FFFF00, 0x60FFFF00, "Highlighter"},
    {ToolsInfo::kCrayon, 1130, 0, 0, "Crayon"},
    {ToolsInfo::kWatercolorBrush, 1138, 0, 0, "Watercolor brush"},
    {ToolsInfo::kAirbrush, 1136, 0, 0, "Airbrush"},
    {ToolsInfo::kOutlinePen, 1133, 0, 0xFFFF00, "Outline pen"},
    {ToolsInfo::kIndicator, 1094, 0x7FFFFF, 0x7FFFFF, "Indicator"},
    {ToolsInfo::kNoAction, 1038, 0, 0, "No action"},
};

Ptr<bitmap::wBitmap32> ToolSelector::render(int32_t id) const {
  BarPictures* pictures = bar_->pictures();
  int32_t w = 0, h = 0;
  if (!pictures || !pictures->pictureSize(id, &w, &h) || w <= 0) return nullptr;
  // The height follows the picture's own proportions. The product is taken in 64 bits so that
  // size_ * h cannot overflow before the division.
  return pictures->render(id, size_, static_cast<int32_t>(static_cast<int64_t>(size_) * h / w));
}

ToolSelector::ToolSelector(ControlBar* bar, float centreX, int32_t index, ToolsInfo* tools, int32_t size,
                           Parent* parent, uint32_t now, int32_t editable)
    : bar_(bar),
      tools_(tools),
      centreX_(centreX),
      index_(index),
      size_(size),
      parent_(parent),
      alpha_(1),
      editable_(editable) {
  addPicture_ = render(kAddPicture);
  if (editable_) {
    addIcon_ = render(kAddIcon);
    removeIcon_ = render(kRemoveIcon);
  }
  const ToolsInfo::ToolItem* current = tools_->getItem(index_);
  for (int32_t i = 0; i < 9; ++i) {
    // An element is added even when the picture could not be rendered, which keeps pictures_
    // parallel to kEntries.
    pictures_.push_back({render(kEntries[i].picture), barText(bar, "Tools", kEntries[i].label, kEntries[i].label)});
    if (current && current->kind == kEntries[i].kind) currentEntry_ = i;
  }
  // rank counts the pen-like tools before this slot, pens those in the whole list.
  int32_t pens = 0, rank = 0;
  for (int32_t i = 0; i < tools_->count(); ++i) {
    if (!penLike(tools_->getItem(i)->kind)) continue;
    if (i < index_) ++rank;
    ++pens;
  }
  const float s = static_cast<float>(size_);
  // With buttons one size apart this lands one size left of the first pen: at size 60, centre 180
  // and rank 1 it is 180 - 120 = 60. The -1 makes showsAdd false.
  addX_ = pens < kMaxPens ? centreX_ - static_cast<float>(rank + 1) * s : -1.0f;
  canRemove_ = pens > 1 ? 1 : 0;
  // Position 1 (above the button) stays empty on a selector that cannot remove.
  int32_t position = 0;
  for (int32_t i = 0; i < 9; ++i) {
    // Entries without a picture are left out here, so draw can use the icons of shown_ without a
    // null test.
    if (i == currentEntry_ || !pictures_[i].icon) continue;
    float x;
    if (editable_) {
      // The row is shifted so that the current kind would stand right above the button. With the
      // marker pen (1) current, chalk is one size to the left and the highlighter one to the
      // right, and the gap between them holds the remove button.
      x = centreX_ + static_cast<float>(i - currentEntry_) * s;
    } else {
      if (position == 1) ++position;
      x = centreX_ - s + static_cast<float>(position++) * s;
    }
    shown_.push_back({i, x});
  }
  alpha_.restart(now, 255, kFadeInMs, 1);
  parent_->invalidate();
}

// Setting changed_ makes down swallow further taps, because index_ and the stored layout no longer
// describe the list.
void ToolSelector::changed(uint32_t now) {
  changed_ = true;
  // Gone by itself should the reload never come.
  alpha_.restart(now, 0, kFadeOutMs);
  parent_->toolsChanged();
}

bool ToolSelector::down(float x, float y, int32_t, int32_t, uint32_t now) {
  // The bar's reload is on its way and will delete this selector with its button.
  if (changed_) return true;
  const float s = static_cast<float>(size_);
  const float half = s / 2;
  // The add button lies inside the bar (y > 0), while the remove button and the entries lie above
  // it.
  if (showsAdd() && addX_ - half < x && x < addX_ + half && y > 0) {
    tools_->insertItem(ToolsInfo::createDefaultItem(ToolsInfo::kChalk), 0);
    tools_->setSelected(0);
    changed(now);
    return true;
  }
  // At size 60 this is y between -90 and 0, both excluded. The slanted labels start higher up and
  // take no taps.
  const bool aboveRow = -1.5f * s < y && y < 0;
  if (showsRemove() && aboveRow && centreX_ - half < x && x < centreX_ + half) {
    tools_->removeItem(index_);
    // The nearest pen-like tool before the removed slot is preferred. If there is none, the search
    // goes forward from index_ itself, since the removal moved the next tool into that place.
    int32_t chosen = -1;
    for (int32_t i = index_ - 1; i >= 0 && chosen < 0; --i) {
      if (penLike(tools_->getItem(i)->kind)) chosen = i;
    }
    for (int32_t i = index_; i < tools_->count() && chosen < 0; ++i) {
      if (penLike(tools_->getItem(i)->kind)) chosen = i;
    }
    if (chosen >= 0) tools_->setSelected(chosen);
    changed(now);
    return true;
  }
  if (aboveRow) {
    for (const Shown& entry : shown_) {
      if (!(entry.x - half < x && x < entry.x + half)) continue;
      std::unique_ptr<ToolsInfo::ToolItem> fresh = ToolsInfo::createDefaultItem(kEntries[entry.entry].kind);
      tools_->removeItem(index_);
      // Inserting at the index just vacated keeps the order of the other tools.
      tools_->insertItem(std::move(fresh), index_);
      tools_->setSelected(index_);
      changed(now);
      return true;
    }
  }
  alpha_.restart(now, 0, kFadeOutMs);
  parent_->invalidate();
  return false;
}

// Label j starts at popup alpha j * q and is full 2 * q later, so neighbouring labels overlap by
// half. With eight shown, q is 28: label 3 is 0 at alpha 84, 127 at 112 and 255 from 140. The last
// one is full at 252, before the popup's own 255.
int32_t ToolSelector::labelAlpha(int32_t j, int32_t a) const {
  const int32_t q = 255 / (static_cast<int32_t>(shown_.size()) + 1);
  if (a < j * q) return 0;
  if (a > j * q + 2 * q) return 255;
  return q > 0 ? (a - j * q) * 255 / (2 * q) : 255;
}

bool ToolSelector::draw(Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  if (alpha_.advance(now, &a)) parent_->invalidate();
  if (a <= 0) return false;
  const float s = static_cast<float>(size_);
  const float half = s / 2;
  if (showsAdd()) {
    const RectF box{addX_ - half, 0.11f * s, addX_ + half, s};
    if (addPicture_) canvas.drawPenTool(addPicture_.get(), 0, 0, box, 2 * a / 3, kAddTint);
    if (addIcon_) canvas.drawBitmap(addIcon_.get(), 0, 0, box, a);
  }
  if (showsRemove() && removeIcon_) {
    canvas.drawBitmap(removeIcon_.get(), 0, 0, RectF{centreX_ - half, -1.5f * s, centreX_ + half, -0.5f * s}, a);
  }
  // The top edge moves while the bottom stays at 0, so the pictures grow upwards during the fade
  // in: at size 60 the top goes from about -30 to -90.
  const float t = static_cast<float>(255 - a) * s / 255 - 1.5f * s;
  for (const Shown& entry : shown_) {
    const Entry& e = kEntries[entry.entry];
    canvas.drawPenTool(pictures_[entry.entry].icon.get(), 0, 0, RectF{entry.x - half, t, entry.x + half, 0}, a, e.tint1,
                       e.tint2);
  }
  const bool rtl = barRightToLeft(bar_);
  const float g = s / 3;
  canvas.setRotatedFont(g, rtl ? -450 : 450);
  for (size_t j = 0; j < shown_.size(); ++j) {
    const int32_t l = labelAlpha(static_cast<int32_t>(j), a);
    if (l <= 0) continue;
    const Shown& entry = shown_[j];
    const os::Utf16String& label = pictures_[entry.entry].label;
    TextExtent extent{0, 0};
    canvas.getTextExtent(label.c_str(), &extent);
    // Overlapping white discs along the label's diagonal form a soft backing for the text.
    // Dividing the text length by 1.5 roughly turns it into its horizontal share on a 45 degree
    // slope, and rtl mirrors the x direction.
    for (float h = -g / 3; h < static_cast<float>(extent.cx) / 1.5f; h += g / 4) {
      const float cx = rtl ? entry.x - g - h : entry.x + g + h;
      const float cy = -1.55f * s - g - h;
      canvas.drawCircle(cx, cy, g, withAlpha(0xFFFFFF, l / 5));
      canvas.drawCircle(cx, cy, 0.8f * g, withAlpha(0xFFFFFF, l / 5));
    }
    canvas.drawText2(label.c_str(), entry.x, -1.5f * s, withAlpha(0x333333, l), rtl ? TRUE : FALSE);
  }
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
