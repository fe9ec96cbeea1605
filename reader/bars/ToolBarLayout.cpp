/*
 * Turns a bar's width and height into button rectangles, separator positions and a minimum width,
 * by arithmetic on one shared offset, with no window or stored state involved.
 */
#include "reader/bars/ToolBarLayout.h"

namespace reader {

ToolBarLayout toolBarLayout(int w, int cy) {
  ToolBarLayout layout;
  // Centres the groups: they run from a + cy + 20 to a + 9 * cy + 110, whose midpoint is w / 2.
  // With w 1000 and cy 40, a is 235 and they span 295 to 705.
  const int a = (w - 10 * cy - 130) / 2;
  const int lefts[ToolBarLayout::kButtons] = {a + cy + 20,
                                              a + 2 * cy + 20,
                                              a + 3 * cy + 50,
                                              a + 4 * cy + 50,
                                              a + 5 * cy + 50,
                                              a + 6 * cy + 80,
                                              a + 7 * cy + 110,
                                              a + 8 * cy + 110,
                                              cy + 50,
                                              w - 2 * cy - 40,
                                              0,
                                              w - cy - 20};
  for (int i = 0; i < ToolBarLayout::kButtons; ++i) {
    // The last two are 20 wider, so the right one ends exactly at w.
    const int width = i >= 10 ? cy + 20 : cy;
    layout.buttons[static_cast<size_t>(i)] = RECT{lefts[i], 0, lefts[i] + width, cy};
  }
  // The anchors sit at the group edges; the lines 15 pixels into the gaps.
  layout.separatorLines = {a + cy + 20 - 15, a + 3 * cy + 20 + 15, a + 6 * cy + 50 + 15, a + 7 * cy + 80 + 15,
                           a + 9 * cy + 110 + 15};
  layout.minWidth = 11 * (cy + 20) + 150;
  return layout;
}

}  // namespace reader
