// The logo menu's entries in the windowed note, each opened and left: those whose window
// or mode is not built yet say so in a notice, and the note stays under its bar; with the
// notices still on the screen a stroke leaves the bar above the frame; Close closes the
// note. In the page view, PDF Reader says the reader is not built and the page view stays.
#include <windows.h>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using main::view::controlbar::MenuRow;
using platform_windows::testsupport::clickAt;

// The frame maximised, as the stacking steps left it or by a double click on its caption:
// the whole menu fits above the band.
bool windowedMaximisedAgain(Run& run) {
  if (!IsZoomed(run.group)) return windowedMaximised(run);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

template <MenuRow row>
bool windowedEntry(Run& run) {
  return openFromMenu(windowedBand(run.group), run.group, row);
}

template bool windowedEntry<MenuRow::kNoteProperties>(Run&);
template bool windowedEntry<MenuRow::kReader>(Run&);
template bool windowedEntry<MenuRow::kRemote>(Run&);
template bool windowedEntry<MenuRow::kExport>(Run&);
template bool windowedEntry<MenuRow::kPrint>(Run&);
template bool windowedEntry<MenuRow::kBackup>(Run&);
template bool windowedEntry<MenuRow::kSettings>(Run&);

// A stroke on the page while the entries' notices (topmost, owned by the frame) are on
// the screen: the bar stays above the frame.
bool windowedStrokeUnderNotices(Run& run) {
  if (shownAdviceBoxes().empty()) {
    note("no notice on the screen");
    return false;
  }
  const RECT page = pageOf(run.group);
  dragAcross(page.left + (page.right - page.left) / 4, page.right - (page.right - page.left) / 4,
             page.top + (page.bottom - page.top) / 2);
  const BandGeometry band = windowedBand(run.group);
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

// The menu's Close row closes the windowed note.
bool windowedMenuClose(Run& run) {
  const BandGeometry band = windowedBand(run.group);
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(MenuRow::kClose);
  clickAt(row.x, row.y);
  const HWND group = run.group;
  run.group = nullptr;
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(group); }, kStackPatience)) {
    note("the menu's Close did not close the windowed note");
    return false;
  }
  return true;
}

// PDF Reader on the page view's logo menu: the notice says the reader is not built, and
// the page view stays under its bar.
bool pageReader(Run& run) { return openFromMenu(fullScreenBand(), run.group, MenuRow::kReader); }

}  // namespace boarduser
