#include "reader/startpage/StartPageLayout.h"

#include <algorithm>

namespace reader::startpage {

Box unite(const Box& a, const Box& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
}

StartPageLayout layoutStartPage(const LayoutInput& in) {
  StartPageLayout out;
  out.scrollOffset = std::min(in.scrollOffset, 0);
  const int32_t W = in.clientWidth, H = in.clientHeight;
  if (W <= 0 || H <= 0) return out;

  // Ten rows and one tile row fit in what a maximised frame leaves of the work area.
  const int32_t avail = in.workHeight - in.frameHeight - static_cast<int32_t>(in.menuHeight * 1.5f * in.scaleY) - 50;
  out.margin = in.workWidth / 16;
  out.half = out.margin / 2;
  out.titleHeight = static_cast<int32_t>(in.lineHeight * in.scaleY * 3 + 0.5f);
  const int32_t usable = W - 2 * out.margin;
  out.tileSide = (in.workWidth - 2 * out.margin) / 10;
  const int32_t D = out.tileSide;
  if (D <= 0 || usable < D) return out;
  out.columns = usable / D;
  const int32_t gap = (usable % D) / (out.columns + 1);

  // Whole tile rows for every bookmark, one empty row when there is none.
  const int32_t bookmarks = std::max(in.bookmarks, 0), recents = std::max(in.recents, 0);
  const int32_t tileRows = std::max(1, (bookmarks + out.columns - 1) / out.columns);
  const int32_t bookmarkSection = D * tileRows + out.titleHeight + D / 4;
  // A work area too low for ten rows (or a scale large for its size) still gives rows
  // that hold their two lines at the scale.
  const int32_t twoLines = std::max(static_cast<int32_t>(in.lineHeight * in.scaleY * 2.5f + 0.5f), 2);
  out.rowHeight = std::max((avail - D - D / 4 - 2 * out.titleHeight - 2 * out.half) / 10, twoLines);
  out.contentHeight = out.titleHeight + out.half + recents * out.rowHeight + bookmarkSection;

  // The offset stays between the top and the point where the last row ends above the
  // bottom margin, whatever the window's height.
  const int32_t paintedBottom = out.half + H - out.margin;
  const int32_t over = out.contentHeight - paintedBottom;
  out.scrollOffset = over < 1 ? 0 : std::max(out.scrollOffset, -over);

  const int32_t top0 = out.scrollOffset + out.half;
  out.bookmarksTitle = Box{out.margin, top0, out.margin + usable, top0 + out.titleHeight};
  for (int32_t i = 0; i < bookmarks; ++i) {
    const int32_t r = i / out.columns, c = i % out.columns;
    const int32_t left = out.margin + c * D + (c + 1) * gap, top = top0 + out.titleHeight + r * D;
    out.tiles.push_back(Box{left, top, left + D, top + D});
  }
  out.recentsTitle = Box{out.margin, top0 + bookmarkSection, out.margin + usable, top0 + bookmarkSection + out.titleHeight};
  int32_t rowTop = out.recentsTitle.bottom;
  for (int32_t j = 0; j < recents; ++j, rowTop += out.rowHeight) {
    out.rows.push_back(Box{out.margin, rowTop, out.margin + usable, rowTop + out.rowHeight});
  }

  out.scrollBarShown = out.contentHeight > H;
  int32_t trackWidth = 0;
  if (out.scrollBarShown) {
    trackWidth = static_cast<int32_t>(in.scrollBarWidth * in.scaleX + 0.5f);
    out.scrollTrack = Box{W - out.margin, out.half, W - out.margin + trackWidth, H - out.half};
    const float ratio = static_cast<float>(out.scrollTrack.height()) / static_cast<float>(out.contentHeight - out.half);
    const int32_t thumbTop = out.scrollTrack.top + static_cast<int32_t>(-out.scrollOffset * ratio + 0.5f);
    out.scrollThumb = Box{out.scrollTrack.left, thumbTop, out.scrollTrack.right,
                          thumbTop + static_cast<int32_t>(ratio * out.scrollTrack.height() + 0.5f)};
  }
  out.content = Box{out.margin, out.half, out.margin + usable + trackWidth, paintedBottom};
  out.laidOut = true;
  return out;
}

int32_t scrolledOffset(const StartPageLayout& layout, int32_t offset, int32_t delta) {
  const int32_t over = layout.overflow();
  if (over < 1) return 0;
  const int64_t moved = static_cast<int64_t>(offset) + delta;
  return static_cast<int32_t>(std::clamp<int64_t>(moved, -over, 0));
}

}  // namespace reader::startpage
