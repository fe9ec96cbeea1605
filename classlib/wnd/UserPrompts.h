// How the window layer asks the user something: message boxes, the system's open and
// save file dialogs and its colour dialog. The application holds the prompts in use (CWinApp::SetPrompts);
// a headless test installs its own, which answers from a script. Implementations may
// be called from any thread (a file dialog may run on a worker).
#pragma once

#include <windows.h>
// OPENFILENAMEW, which the lean windows.h leaves out.
#include <commdlg.h>

class UserPrompts {
 public:
  virtual ~UserPrompts() = default;

  // MessageBoxW: the button chosen (IDOK, IDYES ...), 0 when no box could be shown.
  virtual int messageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) = 0;
  // GetOpenFileNameW (open) or GetSaveFileNameW on the request: TRUE when the user
  // chose a file, whose path is then in request.lpstrFile; FALSE when cancelled or failed.
  virtual BOOL fileDialog(BOOL open, OPENFILENAMEW& request) = 0;
  // ChooseColorW on the request: TRUE when the user chose a colour, then in
  // request.rgbResult; FALSE when cancelled or failed.
  virtual BOOL colorDialog(CHOOSECOLORW& request) = 0;
};

// The system's own boxes and dialogs.
class SystemPrompts : public UserPrompts {
 public:
  int messageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override;
  BOOL fileDialog(BOOL open, OPENFILENAMEW& request) override;
  BOOL colorDialog(CHOOSECOLORW& request) override;
};
