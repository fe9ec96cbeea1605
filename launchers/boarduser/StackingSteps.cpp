// The bars stay above their group windows as the user works in each mode: after a stroke,
// a click, a popup opened from a bar (the colour picker drawn in the bar, the notice of a
// menu entry), a maximised frame; and the bar's close button
// still closes the mode. What is on top is asked of the window order (each window the group owns lies
// above it), of WindowFromPoint at the bar's buttons, and of the screen itself.
#include <windows.h>

#include <vector>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

// A band with a pen panel, as a step checks it: its layout, the points a user touches on
// it, the rows the screen shows it by, and a tap on it that the colour picker refuses.
struct PenBand {
  BandGeometry geometry;
  int pens;
  std::vector<POINT> buttons;
  std::vector<BandRow> rows;
  POINT refused;
};

// The document bar over the whole screen: the tap between its record and undo buttons.
PenBand pageBand() {
  const BandGeometry band = fullScreenBand();
  return {band, kBandPens, {band.logo(), band.close()}, band.bandPixels(),
          {band.bar.left + band.b * 2 + band.b / 2, band.bar.bottom - band.b / 2}};
}

// The colour picker opens over the band from the active pen's chosen swatch; the band
// stays on top.
bool openColourPicker(const PenBand& band, HWND group) {
  const POINT swatch = band.geometry.swatch(0, band.pens);
  clickAt(swatch.x, swatch.y);
  Sleep(700);  // the picker fades in
  return barsOnTop(group, band.buttons, band.rows);
}

// A tap the picker refuses: it fades, and the band stays on top.
bool closeColourPicker(const PenBand& band, HWND group) {
  clickAt(band.refused.x, band.refused.y);
  Sleep(500);
  return barsOnTop(group, band.buttons, band.rows);
}

// The annotation band: the picked pen's button and the first swatch are what the user
// touches; the tap between redo and the first pen is refused by the picker. Its rows are
// not asked of the screen: the desktop's snapshot above it may be as dark.
PenBand annotationBand(const Run& run) {
  const int width = screenWidth(), height = screenHeight();
  const BandGeometry band{{0, 0, width, height}, run.band};
  const int pensLeft = (width - run.pens * run.band - 8 * run.band) / 2;
  const POINT pen = {pensLeft + run.band / 2 + kPenSlot * run.band, height - run.band / 2};
  return {band, run.pens, {pen, band.swatch(0, run.pens)}, {}, {pensLeft - run.band * 7 / 10, height - run.band / 2}};
}

}  // namespace

// Before the board starts: the left quick launcher shows the split button, as a teacher
// who uses split mode has it.
bool offerSplitMode() {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\QuickLauncher", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD one = 1;
  const bool set = RegSetValueExW(key, L"SplitAnnote", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) ==
                   ERROR_SUCCESS;
  RegCloseKey(key);
  return set;
}

// On the full-screen page view (open from the document steps): a click on the page, then
// the document bar still on top.
bool pageClick(Run& run) {
  const BandGeometry band = fullScreenBand();
  clickAt(screenWidth() / 2, screenHeight() / 5);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool pageColours(Run& run) { return openColourPicker(pageBand(), run.group); }

bool pageColoursClosed(Run& run) { return closeColourPicker(pageBand(), run.group); }

bool pageClosed(Run& run) {
  const bool closed = closeByButton(fullScreenBand().close(), run.group);
  run.group = nullptr;
  return closed;
}

// Ctrl+Shift+Alt+F11 opens the windowed note: a frame in the middle of the screen with its
// bar along the frame's bottom.
bool openWindowed(Run& run) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F11});
  HWND found = nullptr;
  if (!quillora::testsupport::awaitTrue([&] {
        found = findWindowedNote();
        return found != nullptr && !ownedWindows(found).empty();
      })) {
    note("no windowed note");
    return false;
  }
  run.group = found;
  Sleep(800);  // the band slides in
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedStroke(Run& run) {
  const RECT page = pageOf(run.group);
  dragAcross(page.left + (page.right - page.left) / 4, page.right - (page.right - page.left) / 4,
             page.top + (page.bottom - page.top) / 3);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedClick(Run& run) {
  const RECT page = pageOf(run.group);
  clickAt((page.left + page.right) / 2, page.top + (page.bottom - page.top) / 5);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// A double click on the frame's caption maximises it; the bar follows, on top.
bool windowedMaximised(Run& run) {
  RECT frame;
  GetWindowRect(run.group, &frame);
  const int x = frame.left + (frame.right - frame.left) / 3;
  const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  // A frame that opened inactive may take the first click as its activation only: one
  // more double click then.
  bool zoomed = false;
  for (int attempt = 0; attempt < 2 && !zoomed; ++attempt) {
    clickAt(x, y);
    clickAt(x, y);
    zoomed = quillora::testsupport::awaitTrue([&] { return IsZoomed(run.group) != FALSE; }, kStackPatience / 2);
  }
  if (!zoomed) {
    note("the frame did not maximise");
    return false;
  }
  // The bar follows the frame.
  if (!quillora::testsupport::awaitTrue([&] { return windowedBand(run.group).bar.left < 20; }, kStackPatience)) {
    note("the bar did not follow the frame");
    return false;
  }
  Sleep(300);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedMaximisedClick(Run& run) {
  const RECT page = pageOf(run.group);
  clickAt((page.left + page.right) / 2, page.top + (page.bottom - page.top) / 5);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// The frame's height bounds the logo menu: its lower rows show, Remote Settings among them.
bool windowedClosed(Run& run) {
  const bool closed = closeByButton(windowedBand(run.group).close(), run.group);
  run.group = nullptr;
  return closed;
}

// The left quick launcher's split button splits the screen into panes, each with its
// bar, under a menu bar whose close buttons slide down at the top corners.
bool openSplit(Run& run) {
  const POINT button = splitLauncherButton();
  if (button.y < 0) {
    note("no split button on the launcher");
    return false;
  }
  HWND found = nullptr;
  const auto shown = [&] {
    found = findSplitGroup();
    return found != nullptr;
  };
  // A minimised launcher opens with the first click and acts on the second.
  for (int click = 0; click < 2 && !shown(); ++click) {
    clickAt(button.x, button.y);
    quillora::testsupport::awaitTrue(shown, std::chrono::milliseconds(2000));
  }
  if (!found) {
    note("no split group");
    return false;
  }
  run.group = found;
  Sleep(1500);  // the menu bar's buttons slide down after half a second
  // The bars are placed once the panes are built: a moment later on a second opening.
  SplitBars bars;
  quillora::testsupport::awaitTrue(
      [&] {
        bars = splitBars(run.group);
        return bars.panes.size() >= 2 && bars.menu.right - bars.menu.left > 1;
      },
      std::chrono::seconds(10));
  if (bars.panes.size() < 2 || bars.menu.right - bars.menu.left <= 1) {
    note("split mode without its menu bar or pane bars");
    printOrder(run.group);
    return false;
  }
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitStroke(Run& run) {
  const int width = screenWidth(), height = screenHeight();
  dragAcross(width / 8, width * 3 / 8, height / 2);
  const SplitBars bars = splitBars(run.group);
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitClick(Run& run) {
  const int width = screenWidth(), height = screenHeight();
  clickAt(width * 3 / 4, height / 3);
  const SplitBars bars = splitBars(run.group);
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

bool splitClosed(Run& run) {
  const bool closed = closeByButton(splitBars(run.group).closeRight(), run.group);
  run.group = nullptr;
  return closed;
}

// The annotation again: a click on the desktop's snapshot, then the colour picker of the
// pen picked on the band; the band stays on top, and its close button closes it.
bool annotationClick(Run& run) {
  clickAt(screenWidth() / 2, screenHeight() / 5);
  return barsOnTop(run.group, annotationBand(run).buttons, {});
}

bool annotationColours(Run& run) { return openColourPicker(annotationBand(run), run.group); }

bool annotationColoursClosed(Run& run) { return closeColourPicker(annotationBand(run), run.group); }

}  // namespace boarduser
