// The board mode's entry: the whole life of the board runs inside one call. It prepares
// the process, starts the hook and advice threads, makes the main and manager windows,
// runs the UI thread's message loop and takes everything down again; every thread it
// started has ended when it returns.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>

#include "classlib/CProfile.h"
#include "main/advice/AdviceThread.h"
#include "main/process/RunningBoard.h"

namespace main {

// The board's main and manager windows, made on the UI thread.
class BoardWindows {
 public:
  // The main window; null when it cannot be made (also when another board runs in this
  // Windows logon session). Its destruction posts WM_QUIT, which ends the board.
  virtual HWND createMainWindow() = 0;
  virtual HWND createManagerWindow() = 0;
  // Hook thread: the main window's answer to a mouse event; non-zero takes a press over.
  virtual int32_t onMouseHook(int32_t event, int32_t x, int32_t y) = 0;
  // After the message loop: the windows are gone; let go of what is left of them.
  virtual void release() = 0;

 protected:
  ~BoardWindows() = default;
};

struct BoardParts {
  BoardWindows* windows;           // not owned
  AdviceWindowMaker adviceWindow;  // run on the advice thread
  CProfile* profile;               // not owned
  HINSTANCE module;                // the hooks' module and the language packs'
  const wchar_t* profileKey;       // below HKCU; its absence marks the first run
  const wchar_t* runKey;           // below HKCU; where the autostart value goes
  uint32_t (*clock)();             // the tick count
};

// flag 1: notePath is a note database to open once the main window exists.
// 1 when the main window ran its message loop, 0 when the board did not start.
int32_t runBoard(int32_t flag, const wchar_t* notePath, const BoardParts& parts);

// The mode entry of Quillora3 with the process's own parts: reads int32 flag and, for
// flag 1, const wchar_t* path.
int32_t xMain(va_list args);

// The first-run autostart: HKCU\<runKey> value "Quillora3" = the host program's path
// in quotes, only when HKCU\<profileKey> cannot be opened. TRUE when it wrote it.
BOOL writeAutostartOnFirstRun(const wchar_t* profileKey, const wchar_t* runKey);

}  // namespace main
