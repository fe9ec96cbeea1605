// The page view's page counter as a teacher reads it from the board: in the bottom-left
// corner above the document bar, the page over the count, with digits tall enough to read
// at the board's scale.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "launchers/boarduser/Steps.h"

namespace boarduser {

// The tallest run of inked rows in the counter's column (a digit) is at least 0.4 of the
// column's width, the side buttons' size.
bool seePageCounter(Run&) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int side = sideButton(height, width);
  const int band = documentBand(screen);
  if (band < 20) return failed(L"seePageCounter: no document bar");
  int run = 0, tallest = 0, inked = 0;
  for (int y = std::max(0, height - band - side / 2 - 3 * side); y < height - band; ++y) {
    int dark = 0;
    for (int x = 0; x < side + side / 2; ++x) {
      const uint32_t p = screenPixel(screen, x, y);
      dark += (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
    }
    inked += dark;
    run = dark > 0 ? run + 1 : 0;
    tallest = std::max(tallest, run);
  }
  fwprintf(stdout, L"  page counter: %d inked pixels, digits %d pixels high, side column %d\n", inked, tallest, side);
  if (inked < 20) return failed(L"seePageCounter: no page counter");
  if (tallest * 10 < side * 4) return failed(L"seePageCounter: the counter's digits are too small to read");
  return true;
}

}  // namespace boarduser
