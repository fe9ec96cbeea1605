// Keys pressed on the X server's keyboard under Wine, as a user's keyboard presses them:
// they reach the X window that has the keyboard, which may be none of Wine's, where keys
// sent with SendInput go into Wine's input queue past the X server. The host system's
// xdotool presses them through the X server's test extension. For tests and the scripted
// user only.
#pragma once

#include <windows.h>

#include <string>

namespace platform_windows {
namespace testsupport {

// "xdotool <arguments>" run on the host system; false when it could not be started.
// What it does may come a moment after this returns.
inline bool xdotool(const std::wstring& arguments) {
  std::wstring line = L"start.exe /wait /unix /usr/bin/xdotool " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, 10000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The chord ("ctrl+shift+alt+F9") pressed on the X server's keyboard.
inline bool xKeyboardChord(const wchar_t* chord) { return xdotool(std::wstring(L"key --clearmodifiers ") + chord); }

// The X server's keyboard put on its root window, where Wine leaves it when the window
// that had it goes and no window manager hands it on: no key reaches a program under Wine.
inline bool xKeyboardToTheRoot() { return xdotool(L"search --maxdepth 0 --name .* windowfocus --sync"); }

}  // namespace testsupport
}  // namespace platform_windows
