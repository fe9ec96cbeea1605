// The layout of a drop-down list window: its height while it opens (an ease-out
// over 500 ms up to every row), its place inside the monitor's work area, and
// its rows. Rows are itemHeight high, one pixel below the list's top edge; rows
// that do not fit yet are stacked on the last row that does. Right and bottom
// are exclusive.
#pragma once

#include <cstdint>

#include "platform/IRect.h"

namespace quillora::gui {

constexpr uint32_t kDropListOpeningMs = 500;

// The list's window height elapsed ms after it opened: sin(t / 500 * pi / 2) of
// every row plus the 2-pixel frame, at least 2; from 500 ms on the whole of it.
int32_t dropListHeight(uint32_t elapsedMs, int32_t itemCount,
                       int32_t itemHeight);

// r moved into work: left when it passes the right edge, then right when it
// passes the left edge, then up when it passes the bottom.
IRect fitInWorkArea(IRect r, const IRect &work);

// Top and bottom of row index in a client area of the given height (left and
// right 0).
IRect dropListRow(int32_t index, int32_t itemHeight, int32_t clientHeight);

// The first row whose band holds y, or -1.
int32_t dropListRowAt(int32_t y, int32_t itemCount, int32_t itemHeight,
                      int32_t clientHeight);

} // namespace quillora::gui
