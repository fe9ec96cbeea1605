// The note properties window over the full-screen page view: opened from the band's logo
// menu, it lies above the band and takes the clicks where it stands; closed with its
// caption's close button, the band is back on top and its own close button still closes
// the page view.
#include <windows.h>

#include <cstdio>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/base/OwnerChain.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using main::view::controlbar::MenuRow;

namespace {

HWND notePropertiesWindow = nullptr;

HWND findNoteProperties() {
  HWND window = FindWindowW(nullptr, L"Note Properties");
  return window && IsWindowVisible(window) ? window : nullptr;
}

// Below the window in the window order lies the window that owns it (the bar's).
bool aboveItsOwner(HWND window) {
  HWND owner = GetWindow(window, GW_OWNER);
  if (!owner) return false;
  for (HWND below = GetWindow(window, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
    if (below == owner) return true;
  }
  return false;
}

}  // namespace

bool openNoteProperties(Run& run) {
  const BandGeometry band = fullScreenBand();
  const POINT logo = band.logo();
  clickAt(logo.x, logo.y);
  Sleep(600);  // the menu fades in
  const POINT row = band.menuRow(MenuRow::kNoteProperties);
  clickAt(row.x, row.y);
  if (!quillora::testsupport::awaitTrue([&] { return (notePropertiesWindow = findNoteProperties()) != nullptr; },
                                        kStackPatience)) {
    note("no note properties window");
    return false;
  }
  // The board puts its bars back for a second after an activation: the window must still
  // be on top after that.
  Sleep(1500);
  if (platform_windows::ownerDepth(notePropertiesWindow, run.group) == 0) {
    note("the note properties window is not the page view's");
    printOrder(run.group);
    return false;
  }
  if (!aboveItsOwner(notePropertiesWindow)) {
    note("the note properties window lies below the band");
    printOrder(run.group);
    return false;
  }
  RECT rect = {};
  GetWindowRect(notePropertiesWindow, &rect);
  const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  if (GetAncestor(WindowFromPoint(middle), GA_ROOT) != notePropertiesWindow) {
    note("another window covers the note properties window");
    printOrder(run.group);
    return false;
  }
  return IsWindow(run.group) != FALSE;
}

bool closeNoteProperties(Run& run) {
  HWND window = notePropertiesWindow;
  notePropertiesWindow = nullptr;
  if (!window || !IsWindow(window)) return false;
  if (!closeByCaptionButton(window)) {
    note("the note properties window stays after its close button");
    return false;
  }
  const BandGeometry band = fullScreenBand();
  return barsOnTop(run.group, {band.logo(), band.close()}, band.bandPixels());
}

}  // namespace boarduser
