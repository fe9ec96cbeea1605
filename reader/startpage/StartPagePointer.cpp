#include "reader/startpage/StartPagePointer.h"

#include <cstdlib>

namespace reader::startpage {

int32_t tileZone(const Box& tile, int32_t x, int32_t y) {
  if (!tile.contains(x, y)) return 0;
  return x > tile.right - tile.width() / 5 && y < tile.top + tile.height() / 5 ? kOnCross : 0;
}

int32_t rowZone(const Box& row, int32_t x, int32_t y) {
  if (!row.contains(x, y)) return 0;
  const int32_t h = row.height();
  if (x < row.left + h) return kOnStar;
  if (x > row.right - h) return kOnCross;
  return 0;
}

Box StartPagePointer::mark(std::vector<Entry>& entries, bool rowsKind, int32_t x, int32_t y, int32_t added,
                           int32_t* hover) {
  Box changed;
  int32_t under = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& entry = entries[i];
    int32_t flags = 0;
    if (entry.rect.contains(x, y)) {
      under = static_cast<int32_t>(i);
      const int32_t zone = rowsKind ? rowZone(entry.rect, x, y) : tileZone(entry.rect, x, y);
      // A press keeps its marks while the pointer moves over the entry it pressed.
      flags = (entry.flags & kPressed) | kHovered | added | zone;
      if (added & kPressed) entry.pressZone = zone;
    }
    if (!(flags & kPressed)) entry.pressZone = 0;
    if (flags != entry.flags || (under == static_cast<int32_t>(i) && *hover != under)) {
      changed = unite(changed, entry.rect);
    }
    entry.flags = flags;
  }
  if (*hover != under && *hover >= 0 && *hover < static_cast<int32_t>(entries.size())) {
    changed = unite(changed, entries[static_cast<size_t>(*hover)].rect);
  }
  *hover = under;
  return changed;
}

Box StartPagePointer::move(int32_t x, int32_t y) {
  const Box tiles = mark(bookmarks, false, x, y, 0, &hoverBookmark);
  return unite(tiles, mark(rows, true, x, y, 0, &hoverRecent));
}

Box StartPagePointer::leave() {
  Box changed;
  for (std::vector<Entry>* entries : {&bookmarks, &rows}) {
    for (Entry& entry : *entries) {
      if (entry.flags) changed = unite(changed, entry.rect);
      entry.flags = 0;
      entry.pressZone = 0;
    }
  }
  hoverBookmark = hoverRecent = -1;
  return changed;
}

Box StartPagePointer::press(int32_t x, int32_t y) {
  const Box tiles = mark(bookmarks, false, x, y, kPressed, &hoverBookmark);
  return unite(tiles, mark(rows, true, x, y, kPressed, &hoverRecent));
}

Click StartPagePointer::release(int32_t x, int32_t y, Box* changed) {
  Click click;
  Box touched;
  for (Entry& entry : bookmarks) {
    if (entry.rect.contains(x, y) && (entry.flags & kPressed)) {
      // The cross removes only when pressed and released on it: a finger that slips onto
      // it while opening must not delete the entry.
      const int32_t zone = tileZone(entry.rect, x, y);
      click = Click{Click::On::kBookmark, entry.index, zone != 0 && zone == entry.pressZone ? zone : 0};
    }
    if (entry.flags) touched = unite(touched, entry.rect);
    entry.flags = 0;
    entry.pressZone = 0;
  }
  for (Entry& entry : rows) {
    if (entry.rect.contains(x, y) && (entry.flags & kPressed)) {
      // The star and the cross act only when pressed and released on them; a press on
      // one released elsewhere on the row opens the file.
      const int32_t zone = rowZone(entry.rect, x, y);
      click = Click{Click::On::kRecent, entry.index, zone != 0 && zone == entry.pressZone ? zone : 0};
    }
    if (entry.flags) touched = unite(touched, entry.rect);
    entry.flags = 0;
    entry.pressZone = 0;
  }
  if (changed) *changed = touched;
  return click;
}

void TouchDrag::down(int32_t x, int32_t y) {
  // A new finger starts a new gesture: a drag that ended without a button release (touch
  // not promoted to the mouse) must not swallow the next click.
  dragged_ = false;
  if (startX_ < 0 || startY_ < 0) {
    startX_ = x;
    startY_ = y;
  }
}

void TouchDrag::up() { startX_ = startY_ = -1; }

int32_t TouchDrag::moveTo(int32_t x, int32_t y, int32_t lineHeight, const StartPageLayout& layout, int32_t offset) {
  if (startX_ < 0 || startY_ < 0) {
    startX_ = x;
    startY_ = y;
    return offset;
  }
  if (!dragged_ && std::abs(y - startY_) < lineHeight) return offset;
  dragged_ = true;
  const int32_t moved = scrolledOffset(layout, offset, y - startY_);
  startY_ = y;
  return moved;
}

bool TouchDrag::takeDragged() {
  const bool was = dragged_;
  dragged_ = false;
  return was;
}

}  // namespace reader::startpage
