// What the running board shares with its windows: the main window, the hook thread's
// re-install, the note database handed to it. The board (main/board/BoardMain.cpp) keeps
// them; the windows below it reach them through here, never through the board's entry.
#pragma once

#include <windows.h>

#include "classlib/CString.h"

namespace main {

// The board's main window while its message loop runs, else null. Any thread.
HWND runningMainWindow();
// Asks the hook thread to install the mouse hook again at its next timer tick.
void requestMouseHookReinstall();

// The note database handed to the board, empty when none; for the main window.
CString pendingNoteDatabase();
void setPendingNoteDatabase(const CString& path);

}  // namespace main
