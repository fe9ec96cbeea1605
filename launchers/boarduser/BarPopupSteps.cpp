// Popups opened from the bars of the windowed note and of split mode, which the other
// steps drive only in the page view and the annotation: the colour picker, and in the
// windowed note Make New Note's question from the logo menu, answered No. Each time the
// bars stay on top after, and the mode stays open until a bar's close button closes it.
#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using main::view::controlbar::MenuRow;
using platform_windows::testsupport::clickAt;

namespace {

BOOL CALLBACK findVeil(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  RECT rect;
  // The confirm box's veil: an advice popup over most of the screen (over the frame of the
  // windowed note, which need not be the whole screen).
  if (wcscmp(name, L"Quillora 3.0 : AdviceBox") == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      (rect.right - rect.left) * 2 > screenWidth() && (rect.bottom - rect.top) * 2 > screenHeight()) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

bool veilShown() {
  bool found = false;
  EnumWindows(findVeil, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The tap between the record and undo buttons, which the colour picker refuses.
POINT refusedTap(const BandGeometry& band) { return {band.bar.left + band.b * 2 + band.b / 2, band.bar.bottom - band.b / 2}; }

// The left pane's bar in split mode, laid out as CSplitInstantControlBar lays it: one pen
// button, the eraser, then the pen's panel of swatches.
struct PaneBand {
  RECT bar;
  int a;  // the band's height
  int c() const { return (bar.right - bar.left - 8 * a) / 2; }
  POINT eraser() const { return {bar.left + c() + a / 2 + a, bar.bottom - a / 2}; }
  POINT swatch(int k) const {
    const float pitch = 6.0f * static_cast<float>(a) / 7.0f;
    return {bar.left + 2 * a + c() + static_cast<int>(pitch * static_cast<float>(k) + pitch / 2), bar.bottom - a / 2};
  }
};

bool leftPaneBand(HWND group, PaneBand& band) {
  const SplitBars bars = splitBars(group);
  if (bars.panes.empty()) return false;
  band.bar = *std::min_element(bars.panes.begin(), bars.panes.end(),
                               [](const RECT& x, const RECT& y) { return x.left < y.left; });
  // As SplitBars::bands scales it.
  const int width = screenWidth(), height = screenHeight(), shorter = width < height ? width : height;
  const double barScale = shorter > 720 ? 1012.5 / shorter : 1.40625;
  band.a = static_cast<int>(static_cast<float>(barScale * 0.05 * 160.0 / 96.0) * static_cast<float>(height));
  return true;
}

bool splitBarsOnTop(HWND group) {
  const SplitBars bars = splitBars(group);
  return barsOnTop(group, bars.buttons(), bars.bands());
}

}  // namespace

// The left pane's chosen swatch (its first) opens the colour picker over the pane's band.
bool splitColours(Run& run) {
  PaneBand band;
  if (!leftPaneBand(run.group, band)) {
    note("split mode without pane bars");
    return false;
  }
  const POINT swatch = band.swatch(0);
  clickAt(swatch.x, swatch.y);
  // The bar grows up the pane to hold the picker.
  if (!quillora::testsupport::awaitTrue(
          [&] { return leftPaneBand(run.group, band) && band.bar.top < screenHeight() / 2; }, kStackPatience)) {
    note("no colour picker over the left pane's band");
    return false;
  }
  Sleep(700);  // the picker fades in
  return splitBarsOnTop(run.group);
}

// The eraser beside the panel: the picker fades and refuses the tap, which picks the
// eraser.
bool splitColoursClosed(Run& run) {
  PaneBand band;
  if (!leftPaneBand(run.group, band)) return false;
  const POINT eraser = band.eraser();
  clickAt(eraser.x, eraser.y);
  if (!quillora::testsupport::awaitTrue(
          [&] { return leftPaneBand(run.group, band) && band.bar.top > screenHeight() / 2; }, kStackPatience)) {
    note("the colour picker stays over the left pane");
    return false;
  }
  return splitBarsOnTop(run.group);
}

bool windowedColours(Run& run) {
  const BandGeometry band = windowedBand(run.group);
  const POINT swatch = band.swatch(0, kBandPens);
  clickAt(swatch.x, swatch.y);
  Sleep(700);  // the picker fades in
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

bool windowedColoursClosed(Run& run) {
  const BandGeometry band = windowedBand(run.group);
  const POINT tap = refusedTap(band);
  clickAt(tap.x, tap.y);
  Sleep(500);  // the picker fades out
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// Make New Note from the logo menu: the question over the note under its veil.
bool windowedAskNewNote(Run& run) {
  const BandGeometry band = windowedBand(run.group);
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(MenuRow::kNewNote);
  if (row.y < 0) {
    note("the logo menu reaches above the screen");
    return false;
  }
  clickAt(row.x, row.y);
  if (!quillora::testsupport::awaitTrue(veilShown, kStackPatience)) {
    note("no question for Make New Note");
    return false;
  }
  return screenSettled();
}

// No: the question and its veil go, and the note stays open under its bar.
bool windowedAnswerNewNoteNo(Run& run) {
  if (!clickQuestionNo(false)) {
    note("the question's No was not found");
    return false;
  }
  if (!quillora::testsupport::awaitTrue([] { return !veilShown(); }, kStackPatience)) {
    note("the question stays after No");
    return false;
  }
  if (!IsWindow(run.group)) {
    note("No closed the windowed note");
    return false;
  }
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

}  // namespace boarduser
