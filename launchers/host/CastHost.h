// The host object that "QuilloraCast.exe" hands to the library in a cast or remote mode
// process: the board host's answers (state memory, profile, advices), and the mode's own
// part of the state memory's mode record (window, state, monitor centres, the windows
// that asked for discovery events), with the app's requests passed on to the board.
#pragma once

#include "launchers/host/BoardHost.h"

namespace host {

class CastHost : public BoardHost {
 public:
  // memory: the board host's state memory, or null when no board runs.
  CastHost(StateMemory* memory, const wchar_t* reporter);

  int32_t notify(int32_t code, ...) override;
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override;
  int32_t cast(int32_t code, ...) override;
  void setRemoteWindowCreator(WindowCreator creator) override;
  int32_t remote(int32_t code, ...) override;

 private:
  void keepWindow(ModeWindows::Mode mode, HWND window);
  HWND boardWindow() const;
};

}  // namespace host
