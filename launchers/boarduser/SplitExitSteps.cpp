// Split mode's ways in and out besides its close buttons: the note pages' hot key leaves
// it as it is, Esc closes it, and the quick launcher, back after it closed, opens it again.
#include <windows.h>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::pressKeys;

// Ctrl+Shift+Alt+F9 counts with no mode open: split mode stays, its bars on top.
bool splitPagesKey(Run& run) {
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F9});
  Sleep(1500);
  if (!IsWindow(run.group) || findSplitGroup() != run.group) {
    note("the pages' hot key ended split mode");
    return false;
  }
  const SplitBars bars = splitBars(run.group);
  return barsOnTop(run.group, bars.buttons(), bars.bands());
}

// Esc closes split mode.
bool splitEscape(Run& run) {
  pressKeys({VK_ESCAPE});
  const HWND group = run.group;
  if (!quillora::testsupport::awaitTrue([&] { return !IsWindow(group); }, kStackPatience)) {
    note("Esc did not close split mode");
    printOrder(group);
    return false;
  }
  run.group = nullptr;
  Sleep(500);  // the launchers come back
  return true;
}

}  // namespace boarduser
