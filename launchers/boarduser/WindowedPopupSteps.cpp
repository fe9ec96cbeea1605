// Popups opened from the windowed note's bar that the other steps drive only in the page
// view: the colour picker, and Make New Note's question from the logo menu, answered No.
// Each time the bar stays on top after, and the note stays open until the band's close
// button closes it.
#include <windows.h>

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

}  // namespace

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
