// The board's chords as a user's keyboard sends them: through the X server, to the X
// window that has the keyboard, which may be none of this system's once the window that
// had it closed (the print window closed from its caption, a message box answered). The
// scripted user's own key presses go into Wine's input queue past the X server: here the
// X server's test extension presses them (xdotool, a program of the host system).
#include <windows.h>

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

// The print window has the keyboard; the X server's keyboard goes to its root window and
// the window closes (its caption's close, without the click that would give it the
// keyboard again): no window of Wine's has the X server's keyboard any more.
bool closePrintWindowTakingTheKeyboard(Run&) {
  const HWND window = FindWindowW(nullptr, L"Note Printing");
  if (!window || !IsWindowVisible(window)) return failed(L"no print window");
  if (!platform_windows::testsupport::xKeyboardToTheRoot()) return failed(L"xdotool could not be started");
  Sleep(500);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  if (!quillora::testsupport::awaitTrue([window] { return !IsWindow(window); })) return failed(L"the print window stayed");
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
