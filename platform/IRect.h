// Integer pixel rectangle: dirty areas and clip boxes. right and bottom are exclusive.
#pragma once

#include <cstdint>

namespace quillora {

struct IRect {
  // The empty value: uniting anything with it gives that thing, so a dirty area starts
  // empty and grows by plain minimum and maximum.
  static constexpr int32_t kEmptyLow = 0x0FFFFFFF;
  static constexpr int32_t kEmptyHigh = -0x0FFFFFFF;  // 0xF0000001

  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  // Default-constructed rectangles are empty.
  constexpr IRect() : left(kEmptyLow), top(kEmptyLow), right(kEmptyHigh), bottom(kEmptyHigh) {}
  constexpr IRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

  static constexpr IRect empty() { return IRect(); }
  // Reaches past every side of any bitmap: as a clip it cuts nothing away.
  static constexpr IRect unbounded() { return IRect(-kEmptyLow, -kEmptyLow, kEmptyLow, kEmptyLow); }

  // A box holds something once right >= left (as dirty boxes are tested).
  constexpr bool isEmpty() const { return right < left; }

  void unite(const IRect& other);
  void uniteBounds(int32_t l, int32_t t, int32_t r, int32_t b);

  friend constexpr bool operator==(const IRect& a, const IRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend constexpr bool operator!=(const IRect& a, const IRect& b) { return !(a == b); }
};
static_assert(sizeof(IRect) == 16, "four int32 fields");

}  // namespace quillora
