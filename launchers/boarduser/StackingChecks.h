// What the stacking steps check and where they touch: the windows a mode's group owns
// above it (in the window order, under the points a user touches, on the screen), the
// bands' layouts as the bars draw them, and the groups of the windowed note and split
// mode as a user finds them.
#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

#include "launchers/boarduser/ScriptedUser.h"
#include "main/view/barmenu/MainMenuMetrics.h"

namespace boarduser {

// How long a check waits for the board to put its bars back.
constexpr std::chrono::milliseconds kStackPatience{4000};

// A line of the run's output about stacking.
void note(const char* what);
// The shown windows the group owns (its bars, the windows opened from them), top first.
std::vector<HWND> ownedWindows(HWND group);
// The window order, top first, for a failure's output.
void printOrder(HWND group);

int screenWidth();
int screenHeight();

// A band the screen shows: most of a row near its top edge is the band's black.
struct BandRow {
  int left, right, y;
};

// The band's buttons as CMainControlBar lays them out over a bar window of that rectangle
// with band height b: logo at the left end, close at the right end, the colour swatches
// of the pen panel after the pens.
struct BandGeometry {
  RECT bar;
  int b;
  int room = 0;  // above the band in the bar's window, which the logo menu fits into; 0: any
  POINT logo() const { return {bar.left + b / 2, bar.bottom - b / 2}; }
  POINT close() const { return {bar.right - b / 2, bar.bottom - b / 2}; }
  // The k-th colour swatch of the active pen's panel with pens pen buttons.
  POINT swatch(int k, int pens) const {
    const int width = bar.right - bar.left, c = b * pens, d = (width - c - 8 * b) / 2;
    const float pitch = 6.0f * static_cast<float>(b) / 7.0f;
    return {bar.left + d + c + b + static_cast<int>(pitch * static_cast<float>(k) + pitch / 2), bar.bottom - b / 2};
  }
  // A row of the band just below its top edge.
  std::vector<BandRow> bandPixels() const { return {{bar.left + b / 2, bar.right - b / 2, bar.bottom - b + 4}}; }
  // The logo menu's row, centred, on the band's left end.
  POINT menuRow(main::view::controlbar::MenuRow row) const {
    const main::view::controlbar::MainMenuMetrics metrics(main::view::controlbar::fittedMenuSize(b, room));
    return {bar.left + 3 * b, bar.bottom - b + metrics.rowTop(row) + metrics.rowHeight / 2};
  }
};

// Split mode's bars: the menu bar along the top, sized to its buttons (close at both
// ends), and each pane's bar with its band along the pane's bottom.
struct SplitBars {
  RECT menu = {0, 0, 0, 0};
  std::vector<RECT> panes;
  POINT closeLeft() const { return {menu.left + (menu.bottom - menu.top) / 2, (menu.top + menu.bottom) / 2}; }
  POINT closeRight() const { return {menu.right - (menu.bottom - menu.top) / 2, (menu.top + menu.bottom) / 2}; }
  std::vector<POINT> buttons() const {
    std::vector<POINT> points = {closeLeft(), closeRight()};
    for (const RECT& pane : panes) points.push_back({(pane.left + pane.right) / 2, pane.bottom - 10});
    return points;
  }
  // A row just below the top edge of each pane's band, as CSplitViewGroup scales it.
  std::vector<BandRow> bands() const {
    const int width = screenWidth(), height = screenHeight(), shorter = width < height ? width : height;
    const double barScale = shorter > 720 ? 1012.5 / shorter : 1.40625;
    const int b = static_cast<int>(static_cast<float>(barScale * 0.05 * 160.0 / 96.0) * static_cast<float>(height));
    std::vector<BandRow> rows;
    for (const RECT& pane : panes) rows.push_back({pane.left + 10, pane.right - 10, pane.bottom - b + 6});
    return rows;
  }
};

// The bars of the group on top: in the window order, under the points a user touches, and
// on the screen (the bands' rows given).
bool barsOnTop(HWND group, const std::vector<POINT>& buttons, const std::vector<BandRow>& bands);

// The document bar over the whole screen (full-screen pages).
BandGeometry fullScreenBand();
// The caption's close button of a window with the board's drawn frame, clicked; whether
// the window went.
bool closeByCaptionButton(HWND window);
// The bar's close button closes the mode.
bool closeByButton(POINT close, HWND group);

// The windowed note's frame, or null.
HWND findWindowedNote();
// The windowed note's bar: the layered window it owns, its band along its bottom.
BandGeometry windowedBand(HWND group);
// The group's client area on the screen.
RECT pageOf(HWND group);

// Split mode's group (the board's topmost window over the whole screen that no window
// owns and that is not layered), or null.
HWND findSplitGroup();
// The split button of the left quick launcher (shown with QuickLauncher\SplitAnnote); y
// is -1 when the launcher has none.
POINT splitLauncherButton();
SplitBars splitBars(HWND group);

}  // namespace boarduser
