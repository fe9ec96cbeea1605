/*
 * Turns pointer, wheel and editor events into a scroll offset, a selection and the text to connect
 * to. A gesture runs press(), any number of move() calls, then release(), which acts as a click
 * only if no drag began. Hit tests use the sizes of the latest layout(), so layout() must follow
 * each change of size.
 */
#include "cast/model/TypedServerList.h"

#include <cstdlib>

#include "cast/model/TypedServers.h"

namespace quillora::cast {

TypedServerList::TypedServerList(CProfile& profile) : profile_(profile) {
  const int n = countTypedServers(profile);
  for (int i = 0; i < n; ++i) rows_.push_back(getTypedServer(profile, i));
}

void TypedServerList::layout(int rowHeight, int entryHeight, int height) {
  rowHeight_ = rowHeight > 0 ? rowHeight : 1;
  entryHeight_ = entryHeight > 0 ? entryHeight : 1;
  // Ten rows of 16 under a 16-high entry row in a height of 100 overflow by 160 - 84 = 76.
  const int over = static_cast<int>(rows_.size()) * rowHeight_ - (height - entryHeight_);
  maxScroll_ = over > 0 ? over : 0;
  clamp();
}

void TypedServerList::clamp() {
  if (scroll_ > maxScroll_) scroll_ = maxScroll_;
  if (scroll_ < 0) scroll_ = 0;
}

void TypedServerList::press(int x, int y) {
  pressX_ = x;
  pressY_ = y;
  pressScroll_ = scroll_;
  dragging_ = false;
}

bool TypedServerList::move(int x, int y) {
  if (!dragging_ && (std::abs(x - pressX_) > rowHeight_ / 2 || std::abs(y - pressY_) > rowHeight_ / 2)) {
    dragging_ = true;
  }
  if (!dragging_) return false;
  // From where the rows stood at the press: a drag after the wheel does not jump back.
  scroll_ = pressScroll_ + pressY_ - y;
  clamp();
  return true;
}

TypedServerList::Click TypedServerList::release(int x, int y, int w) {
  ++releases_;
  if (dragging_) {
    dragging_ = false;
    return Click::kDragged;
  }
  active_ = true;
  if (y < entryHeight_) {
    selection_ = kEntryRow;
    text_ = typed_;
    return Click::kEntry;
  }
  // The entry row does not scroll. With both heights 16 and scroll 20, y = 40 gives (40 - 16 + 20)
  // / 16, row 2.
  const int f = (y - entryHeight_ + scroll_) / rowHeight_;
  if (f < 0 || f >= static_cast<int>(rows_.size())) return Click::kNone;
  if (f != selection_) {
    selection_ = f;
    typed_.Empty();
    text_ = rows_[static_cast<size_t>(f)];
    return Click::kSelected;
  }
  // With rows 16 high the delete box is the last 24 pixels.
  if (x <= w - 3 * rowHeight_ / 2) return Click::kNone;
  rows_.erase(rows_.begin() + f);
  // The profile may have changed since the rows were loaded: remove there only what is
  // still the same address at that place.
  if (getTypedServer(profile_, f) == text_) removeTypedServer(profile_, f);
  // Clearing the selection makes the row that moves up need its own selecting click before it can
  // be deleted.
  selection_ = kNothing;
  typed_.Empty();
  text_.Empty();
  return Click::kRemoved;
}

void TypedServerList::wheel(int delta) {
  scroll_ += delta * rowHeight_ / -120;
  clamp();
}

void TypedServerList::edited(const CString& text) { text_ = text; }

void TypedServerList::committed(const CString& text) {
  text_ = text;
  typed_ = text;
}

void TypedServerList::cancelled() { text_ = typed_; }

}  // namespace quillora::cast
