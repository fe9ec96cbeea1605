// The board's chords as a user's keyboard sends them: through the X server, to the X
// window that has the keyboard, which may be none of Wine's once the window that had it
// closed and no window of Wine's was left to take it (the print window closed from its
// caption on a display whose tray holds the board's icon). The scripted user's own key
// presses go into Wine's input queue past the X server: here the X server's test extension
// presses them (xdotool, a program of the host system).
#include <windows.h>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/XKeyboardTestSupport.h"

namespace boarduser {

namespace {

void xdotoolKey(const wchar_t* chord) {
  if (!platform_windows::testsupport::xKeyboardChord(chord)) failed(L"xdotool could not be started");
  Sleep(300);  // xdotool presses it after start.exe has returned
}

}  // namespace

namespace {

// Wine's own tray window, which it shows where the display has no tray to hold the
// board's icon: on such a display it takes the keyboard when a window goes.
HWND wineTray() { return FindWindowW(L"__winex11_standalone_tray", nullptr); }

}  // namespace

// On a display whose tray holds the board's icon (Wine's own tray window hidden, as Wine
// has it there), the print window closed from its caption: no window of Wine's is left to
// take the keyboard from it.
bool closePrintWindowTakingTheKeyboard(Run&) {
  const HWND window = FindWindowW(nullptr, L"Note Printing");
  if (!window || !IsWindowVisible(window)) return failed(L"no print window");
  if (const HWND tray = wineTray()) ShowWindow(tray, SW_HIDE);
  if (!closeByCaptionButton(window)) return failed(L"the print window did not close from its caption");
  return screenSettled();
}

// Wine's tray window back as it was.
bool showWineTray(Run&) {
  if (const HWND tray = wineTray()) ShowWindow(tray, SW_SHOWNOACTIVATE);
  return screenSettled();
}

bool documentByXKeys(Run& run) {
  return openDocumentBy(run, [] { xdotoolKey(L"ctrl+shift+alt+F9"); }) ||
         failed(L"Ctrl+Shift+Alt+F9 on the keyboard did not open the page view");
}

bool annotationByXKeys(Run& run) {
  return openAnnotationBy(run, [] { xdotoolKey(L"ctrl+shift+alt+F7"); }) ||
         failed(L"Ctrl+Shift+Alt+F7 on the keyboard did not open the annotation");
}

}  // namespace boarduser
