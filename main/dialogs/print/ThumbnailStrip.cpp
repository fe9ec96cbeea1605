/*
 * Turns presses, moves and releases into ticks, a current page and a scroll position, and derives
 * the layout from that position. The whole part of position_ is the entry under the centre line;
 * its fraction is the distance from that entry's left edge in units of unit_, not of the entry's
 * own width. A gesture runs press, move, release: release either handles a tap or sets up a fling,
 * which flingStep plays out frame by frame. Drag and fling both go through scrollBy, which keeps
 * the position in range.
 */
#include "main/dialogs/print/ThumbnailStrip.h"

#include <cmath>
#include <cstdlib>

namespace main {
namespace dialogs {

void ThumbnailStrip::setDocument(const std::vector<int64_t>& pageIds, float pagePosition) {
  const int pages = static_cast<int>(pageIds.size());
  int current = std::isfinite(pagePosition) && pagePosition > 0 ? static_cast<int>(pagePosition) : 0;
  // With five pages 9.5 gives 4; with none this gives -1, which the next line lifts to 0.
  if (pagePosition >= static_cast<float>(pages)) current = pages - 1;
  if (current < 0) current = 0;
  current_ = current;
  // The middle of an entry still one unit wide. The value is exact in a double, so setBriefPage
  // can compare against it with ==.
  position_ = current + 0.5;
  const int first = count();
  for (int i = 0; i < pages; ++i) {
    Entry entry;
    entry.pageId = pageIds[static_cast<size_t>(i)];
    entry.selected = first + i == current;
    entry.pageNumber = first + i + 1;
    entries_.push_back(entry);
  }
}

bool ThumbnailStrip::setBriefPage(int64_t pageId, float widthFactor) {
  // A thumbnail is never wider than its square: a picture claiming more (or nothing) is
  // drawn in the 100u the entry had.
  const bool usable = std::isfinite(widthFactor) && widthFactor > 0.0f;
  const float factor = usable ? (widthFactor > 1.0f ? 1.0f : widthFactor) : 1.0f;
  bool taken = false;
  for (int i = 0; i < count(); ++i) {
    Entry& entry = entries_[static_cast<size_t>(i)];
    // No stop at the first match: the same page id may stand in several entries.
    if (entry.pageId != pageId) continue;
    entry.widthFactor = factor;
    entry.hasPicture = usable;
    entry.briefDone = true;
    // Still centred as at the start: centred again at its real width.
    if (i == current_ && position_ == i + 0.5) position_ = i + factor * 0.5;
    taken = true;
  }
  return taken;
}

void ThumbnailStrip::briefPageMissing(int64_t pageId) {
  for (Entry& entry : entries_) {
    if (entry.pageId == pageId) entry.briefDone = true;
  }
}

int ThumbnailStrip::entryWidth(int index) const {
  if (index < 0 || index >= count()) return 0;
  return static_cast<int>(entries_[static_cast<size_t>(index)].widthFactor * static_cast<float>(unit_));
}

int ThumbnailStrip::widthBefore(int index) const {
  int sum = 0;
  // Sums the truncated pixel widths, not the factors, so that hit testing and drawing agree to the
  // pixel.
  for (int i = 0; i < index && i < count(); ++i) sum += entryWidth(i);
  return sum;
}

int ThumbnailStrip::offsetInEntry() const {
  const int k = static_cast<int>(position_);
  // The small lift keeps a fraction meant whole (0.35 x 100) from falling a pixel short.
  return static_cast<int>((position_ - k) * unit_ + 1e-6);
}

int ThumbnailStrip::firstLeft(int width) const {
  // Width 801 puts the centre at 400; position 2.35 after two 100-pixel entries gives 400 - 200 -
  // 35 = 165.
  const int centre = (width - 1) / 2;
  return centre - widthBefore(static_cast<int>(position_)) - offsetInEntry();
}

int ThumbnailStrip::entryLeft(int index, int width) const { return firstLeft(width) + widthBefore(index); }

int ThumbnailStrip::entryAt(int x, int width) const {
  int left = firstLeft(width);
  for (int i = 0; i < count(); ++i) {
    const int w = entryWidth(i);
    if (left < x && x < left + w) return i;
    left += w;
  }
  return -1;
}

void ThumbnailStrip::press(int x, int, uint32_t now) {
  pressed_ = true;
  tap_ = true;
  pressX_ = lastX_ = x;
  pressTick_ = lastTick_ = now;
  velocity_ = 0;
  // Stops a running fling, so a press catches the moving strip.
  amplitude_ = 0;
}

bool ThumbnailStrip::move(int x, int, uint32_t now) {
  if (!pressed_) return false;
  const int dx = x - lastX_;
  lastX_ = x;
  // A second move in the same millisecond has no time to divide by.
  if (now != lastTick_) {
    // Averages with the previous speed to smooth jitter: 100 pixels left in 10 ms from rest gives
    // -5.
    velocity_ = (static_cast<double>(dx) / static_cast<double>(now - lastTick_) + velocity_) / 2.0;
    lastTick_ = now;
  }
  if (tap_) {
    const int slop = kTapSlop * unit_ / 100;
    // lastX_ has already advanced, so distance held back here is not made up: after moves of 10
    // and 15 pixels the drag starts with 15. Once tap_ is cleared, moving back does not restore
    // it.
    if (now - pressTick_ <= kTapMs && std::abs(x - pressX_) <= slop) return false;
    tap_ = false;
  }
  scrollBy(dx);
  return true;
}

void ThumbnailStrip::release(int x, int y, uint32_t now, int width) {
  if (!pressed_) return;
  pressed_ = false;
  if (tap_) {
    tap_ = false;
    const int index = entryAt(x, width);
    if (index < 0) return;
    Entry& entry = entries_[static_cast<size_t>(index)];
    const int corner = unit_ / 3;
    if (x < entryLeft(index, width) + corner && y < corner) {
      entry.selected = !entry.selected;
      if (owner_) owner_->updateStatus();
    } else {
      // The tapped page becomes current where it stands; neither the scroll position nor its tick
      // changes.
      current_ = index;
      if (owner_) owner_->showPage(entry.pageId);
    }
    return;
  }
  if (std::fabs(velocity_) > kFlingMinSpeed) {
    // Chosen so that the sine in flingStep starts at the drag's speed: amplitude times kFlingRate
    // is velocity_. A speed of 0.3 travels about 95 pixels.
    amplitude_ = velocity_ * 2.0 * kFlingMs / 3.14;
    flingStart_ = now;
    applied_ = 0;
  }
}

bool ThumbnailStrip::flingStep(uint32_t now) {
  if (amplitude_ == 0.0) return false;
  const uint32_t t = now - flingStart_;
  // The distance is computed from the fling's start and only the part not yet applied is scrolled,
  // so rounding and late frames do not add up.
  const int target = static_cast<int>(std::sin(kFlingRate * static_cast<double>(t)) * amplitude_);
  const bool moved = scrollBy(target - applied_);
  applied_ = target;
  if (t <= kFlingMs && moved) return true;
  amplitude_ = 0;
  return false;
}

bool ThumbnailStrip::scrollBy(int dx) {
  if (entries_.empty()) return false;
  // The centre line's place along the strip in pixels, as drawing lays the entries out;
  // the entries follow the finger, so the centre line moves the other way.
  const int k = static_cast<int>(position_);
  const double unit = static_cast<double>(unit_);
  const double along = widthBefore(k) + offsetInEntry() - dx;
  double position;
  if (along < 0) {
    position = along / unit;
  } else {
    int i = 0;
    int before = 0;
    while (i < count() - 1 && along >= before + entryWidth(i)) before += entryWidth(i++);
    // With widths 100, 40, 100 and a unit of 100, along = 150 lands in entry 2 at 140, giving 2.1.
    position = i + (along - before) / unit;
  }
  const double low = 0.5;
  const double high = count() - 0.5;
  bool held = false;
  if (position < low) {
    position = low;
    held = true;
  } else if (position > high) {
    position = high;
    held = true;
  }
  position_ = position;
  // False even if the strip moved part of the way to the limit; this is what ends a fling at the
  // strip's end.
  return !held;
}

void ThumbnailStrip::selectAll() {
  for (Entry& entry : entries_) entry.selected = true;
}

void ThumbnailStrip::selectOnlyCurrent() {
  for (int i = 0; i < count(); ++i) entries_[static_cast<size_t>(i)].selected = i == current_;
}

int ThumbnailStrip::selectedCount() const {
  int n = 0;
  for (const Entry& entry : entries_) n += entry.selected ? 1 : 0;
  return n;
}

bool ThumbnailStrip::onlyCurrentSelected() const {
  // The range check comes first because current_ is 0 even without entries.
  return current_ >= 0 && current_ < count() && entries_[static_cast<size_t>(current_)].selected && selectedCount() == 1;
}

std::vector<int64_t> ThumbnailStrip::selectedPages() const {
  std::vector<int64_t> out;
  for (const Entry& entry : entries_) {
    if (entry.selected) out.push_back(entry.pageId);
  }
  return out;
}

}  // namespace dialogs
}  // namespace main
