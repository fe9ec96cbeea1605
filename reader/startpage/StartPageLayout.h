// Where the start page puts its bookmark tiles, its recent-file rows, their titles and the
// scroll indicator, from the client size, the monitor's work area and the font's line.
// Plain integer geometry, so that it is built and tested natively.
#pragma once

#include <cstdint>
#include <vector>

namespace reader::startpage {

struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
};

// The smallest box holding both; an empty box adds nothing.
Box unite(const Box& a, const Box& b);

struct LayoutInput {
  int32_t clientWidth = 0, clientHeight = 0;
  int32_t workWidth = 0, workHeight = 0;  // the work area of the window's monitor
  // What the frame's caption, borders and menu bar take of the work area's height:
  // 2 x SM_CYFRAME + SM_CYCAPTION + SM_CXPADDEDBORDER, and SM_CYMENUSIZE.
  int32_t frameHeight = 0, menuHeight = 0;
  int32_t scrollBarWidth = 0;  // SM_CXVSCROLL
  int32_t lineHeight = 0;      // of the window font, pixels
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t bookmarks = 0, recents = 0;
  int32_t scrollOffset = 0;  // 0 or negative
};

struct StartPageLayout {
  bool laidOut = false;  // false: the client is empty or narrower than one tile
  int32_t margin = 0, half = 0, titleHeight = 0, tileSide = 0, columns = 0, rowHeight = 0;
  Box bookmarksTitle, recentsTitle;
  std::vector<Box> tiles, rows;
  int32_t contentHeight = 0;
  // The offset actually used: kept between the top and the last row's end.
  int32_t scrollOffset = 0;
  bool scrollBarShown = false;
  Box scrollTrack, scrollThumb;
  Box content;  // the part of the window that is painted

  // How far the content reaches below the painted part, at offset 0; < 1: all fits.
  int32_t overflow() const { return contentHeight - content.bottom; }
};

StartPageLayout layoutStartPage(const LayoutInput& in);

// The offset after moving by delta pixels (up positive) from offset, kept in the
// layout's range. The same value back means nothing moved.
int32_t scrolledOffset(const StartPageLayout& layout, int32_t offset, int32_t delta);

}  // namespace reader::startpage
