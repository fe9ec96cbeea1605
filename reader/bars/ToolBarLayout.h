// Where the tool bar's buttons and separator lines go for a bar of width w and height
// cy: the page-number buttons at the outer edges, the annotation switches inside them,
// and the fit, layout, gaps and window groups centred (sliding left under the left
// buttons when the bar is narrower than they need).
#pragma once

#include <windows.h>

#include <array>

namespace reader {

struct ToolBarLayout {
  // In the tool bar's member order: fit width, fit page, half page, single page, two
  // pages, gaps, menu bar, fit to height, left annotation, right annotation, left page
  // number, right page number.
  static constexpr int kButtons = 12;
  std::array<RECT, kButtons> buttons{};
  // x of the five separator lines, before the fit group, between the groups and after
  // the window group.
  std::array<int, 5> separatorLines{};
  int minWidth = 0;
};

ToolBarLayout toolBarLayout(int width, int height);

}  // namespace reader
