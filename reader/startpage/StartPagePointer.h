// The start page's entries and what the pointer does to them: hover and press marks,
// the star and cross zones, which click a release makes, and the touch drag that scrolls
// (a finger moving less than one text line does not, and the release after a drag opens
// nothing). Portable, so that the rules are tested natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/startpage/StartPageLayout.h"

namespace reader::startpage {

enum EntryFlags : int32_t {
  kPressed = 2,
  kHovered = 4,
  kOnStar = 0x1000,   // rows only
  kOnCross = 0x2000,
};

struct Entry {
  int32_t index = 0;  // position in its store list
  int32_t flags = 0;
  bool bookmarked = false;  // rows only: the file is a bookmark too
  std::wstring path;
  Box rect;
  int32_t pressZone = 0;  // where the press was: kOnStar, kOnCross or 0
};

// The zone of a tile or row under (x, y): kOnStar, kOnCross or 0.
int32_t tileZone(const Box& tile, int32_t x, int32_t y);
int32_t rowZone(const Box& row, int32_t x, int32_t y);

struct Click {
  enum class On { kNothing, kBookmark, kRecent } on = On::kNothing;
  int32_t index = 0;  // the entry's store index
  int32_t part = 0;   // 0 the entry itself, kOnStar or kOnCross
};

class StartPagePointer {
 public:
  std::vector<Entry> bookmarks, rows;
  int32_t hoverBookmark = -1, hoverRecent = -1;

  // Each returns the box of what changed its look (empty: nothing to redraw).
  Box move(int32_t x, int32_t y);
  Box leave();
  Box press(int32_t x, int32_t y);
  // The click a release at (x, y) makes; every mark is cleared. *changed gets what to redraw.
  Click release(int32_t x, int32_t y, Box* changed);

 private:
  Box mark(std::vector<Entry>& entries, bool rowsKind, int32_t x, int32_t y, int32_t added, int32_t* hover);
};

// A finger on the page: moving it scrolls once it has gone a text line from where it
// started; the button release that follows a drag is swallowed.
class TouchDrag {
 public:
  void down(int32_t x, int32_t y);
  void up();
  // The offset after the finger moved to (x, y); offset itself when nothing moves.
  int32_t moveTo(int32_t x, int32_t y, int32_t lineHeight, const StartPageLayout& layout, int32_t offset);
  // True once (and clears it) when a drag scrolled since the last release.
  bool takeDragged();
  bool dragged() const { return dragged_; }

 private:
  int32_t startX_ = -1, startY_ = -1;
  bool dragged_ = false;
};

}  // namespace reader::startpage
