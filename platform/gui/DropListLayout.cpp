#include "platform/gui/DropListLayout.h"

#include <algorithm>
#include <cmath>

namespace quillora::gui {

int32_t dropListHeight(uint32_t elapsedMs, int32_t itemCount,
                       int32_t itemHeight) {
  const int32_t full = itemCount * itemHeight + 2;
  // The easing's constant lies a hair past a quarter turn, where the sine is
  // just below 1: the grown list takes its full height exactly, or it would end
  // a pixel short.
  if (elapsedMs >= kDropListOpeningMs)
    return full;
  const uint32_t t = elapsedMs;
  const int32_t h =
      static_cast<int32_t>(std::sin(static_cast<double>(t) /
                                    kDropListOpeningMs * 1.5709749460220337) *
                           full);
  return h > 0 ? h : 2;
}

IRect fitInWorkArea(IRect r, const IRect &work) {
  if (r.right > work.right) {
    r.left -= r.right - work.right;
    r.right = work.right;
  }
  if (r.left < work.left) {
    r.right += work.left - r.left;
    r.left = work.left;
  }
  if (r.bottom > work.bottom) {
    r.top -= r.bottom - work.bottom;
    r.bottom = work.bottom;
  }
  return r;
}

IRect dropListRow(int32_t index, int32_t itemHeight, int32_t clientHeight) {
  const int32_t bottom =
      std::min(clientHeight - 1, (index + 1) * itemHeight + 1);
  return IRect(0, bottom - itemHeight, 0, bottom);
}

int32_t dropListRowAt(int32_t y, int32_t itemCount, int32_t itemHeight,
                      int32_t clientHeight) {
  for (int32_t i = 0; i < itemCount; ++i) {
    const IRect row = dropListRow(i, itemHeight, clientHeight);
    if (y >= row.top && y < row.bottom)
      return i;
  }
  return -1;
}

} // namespace quillora::gui
