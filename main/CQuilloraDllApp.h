// The library's application object: the process set-up that every mode shares (the
// tracer attachment, DPI awareness, the run-time entry points, the profile root) and
// the board's per-user values for the stores. There is one per process, made at the
// first call of Quillora3 and never at library load: the set-up loads libraries and
// waits on the tracer's cross-process lock, which must not happen under the loader lock.
#pragma once

#include <windows.h>

#include "classlib/wnd/CWinApp.h"
#include "main/process/EntryPoints.h"
#include "main/userinfo/ProfileUserInfo.h"

namespace main {

class CQuilloraDllApp : public CWinApp, public ProfileUserInfo, private EntryPointSource {
 public:
  CQuilloraDllApp();
  CQuilloraDllApp(const CQuilloraDllApp&) = delete;
  CQuilloraDllApp& operator=(const CQuilloraDllApp&) = delete;

  // The set-up for the version the process is told.
  BOOL InitInstance() override;
  // The set-up for a given version (tests pin each branch with it).
  BOOL initForVersion(WindowsVersion version);
  // Frees the libraries the set-up kept.
  int ExitInstance() override;

 private:
  FARPROC find(EntryLibrary library, const char* name) override;

  HMODULE user32_ = nullptr;   // owned
  HMODULE shell32_ = nullptr;  // owned
  HMODULE shcore_ = nullptr;   // owned
};

// The process's application object, made and set up by the first caller; later callers
// (of any thread) get the same object once its set-up has run.
CQuilloraDllApp& setUpDllApp();

}  // namespace main
