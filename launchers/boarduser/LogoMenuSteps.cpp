// The windowed note's logo menu: the maximised frame again, the menu's Close, which closes
// the note; the notices, which stay until clicked, clicked away.
#include <windows.h>

#include <chrono>
#include <vector>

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

namespace {

// Clicks each shown notice until none is left.
bool clickEachNotice() {
  for (int tries = 0; tries < 12; ++tries) {
    const std::vector<HWND> notices = shownAdviceBoxes();
    if (notices.empty()) return true;
    RECT rect;
    if (!GetWindowRect(notices.front(), &rect)) continue;
    clickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    quillora::testsupport::awaitTrue([&] { return !IsWindow(notices.front()) || !IsWindowVisible(notices.front()); },
                                     std::chrono::seconds(3));
  }
  note("the notices stay after clicks");
  return false;
}

}  // namespace

// The notices stay until clicked, and the advice window shows a few at a time: the user
// clicks each away.
bool clickNoticesAway(Run&) { return clickEachNotice(); }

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

}  // namespace boarduser
