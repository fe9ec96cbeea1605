// The cast and remote mode processes that the board's host starts ("QuilloraCast.exe"
// with /cast, /castsvr N or /remote N), one per mode, and the watch that notices when one
// ends, however it ends, and clears its part of the state memory's mode record.
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "launchers/host/ModeWindows.h"
#include "launchers/host/StateMemory.h"
#include "platform_windows/base/ScopedHandle.h"

namespace host {

class ModeProcesses {
 public:
  // program: the cast host program's path. ended runs on the watch thread after a
  // process's record was cleared.
  ModeProcesses(StateMemory& memory, std::wstring program, std::function<void(ModeWindows::Mode)> ended);
  ~ModeProcesses();
  ModeProcesses(const ModeProcesses&) = delete;
  ModeProcesses& operator=(const ModeProcesses&) = delete;

  // Starts the mode's process unless one of this host's runs: true when it runs now.
  bool start(ModeWindows::Mode mode, int32_t argument);
  bool running(ModeWindows::Mode mode);
  // The window the mode's process stored, or null while it has none.
  HWND window(ModeWindows::Mode mode) const;
  // Asks the mode's window to close, which ends the mode: true when there was one.
  bool close(ModeWindows::Mode mode);

 private:
  void watch();
  void ended(ModeWindows::Mode mode);

  StateMemory& memory_;
  const std::wstring program_;
  const std::function<void(ModeWindows::Mode)> onEnded_;
  std::mutex mutex_;
  platform_windows::ScopedHandle processes_[ModeWindows::kModeCount];
  DWORD ids_[ModeWindows::kModeCount] = {};
  platform_windows::ScopedHandle wake_;
  bool stopping_ = false;
  std::thread watch_;
};

}  // namespace host
