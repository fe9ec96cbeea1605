// Where the advice window's popups go and how big their parts are: built on every tick
// from the target area and its scale, handed to every popup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace main {

struct AdviceRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct AdviceLayout {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // target area, screen coordinates
  void* parent = nullptr;                            // owner of the popups' windows; not owned
  int32_t nextTop = 0;  // screen y of the next popup in the stack
  int32_t margin = 0;
  int32_t spacing = 0;
  int32_t lineGap = 0;
  int32_t fontHeight = 0;
};

// The scale of a target area shown at the vertical DPI dpiY: areas up to 720 pixels on
// their short side all get the parts of a 720-pixel one.
float adviceScale(const AdviceRect& target, uint32_t dpiY);

AdviceLayout makeAdviceLayout(const AdviceRect& target, float scale, void* parent);

// Where the stack of notices starts: layout.nextTop, or below the mode's bars that stand
// along the top of the target over the stack's side (split mode's menu bar has its close
// buttons at its ends): a notice never covers a bar's button. A window over more than a
// quarter of the target's height is no such bar.
int32_t noticesTop(const AdviceLayout& layout, const std::vector<AdviceRect>& bars);

// The popup's vertical place, moved one tick toward wantedTop: a jump when the right
// edge changed, else half the distance while that is more than a pixel. True when it
// counts as changed.
bool moveTowards(int32_t& y, int32_t& storedRight, int32_t wantedTop, int32_t right);

// The first place after the last popup of kind 1 or 2 in the list of kinds.
template <typename Kinds>
size_t insertionIndex(const Kinds& kinds) {
  size_t index = 0;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 1 || kinds[i] == 2) index = i + 1;
  }
  return index;
}

}  // namespace main
