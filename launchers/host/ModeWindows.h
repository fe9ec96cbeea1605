// The windows of the cast and remote modes, which the host creates through the creators
// the modes hand it: the creator runs on the calling thread before the hand-over returns,
// and the host keeps the window (so that it can tell its own remote-server window from a
// stray one). A null creator ends the hand-over; a window still open then is closed.
// Any thread.
#pragma once

#include <windows.h>

#include <mutex>

#include "platform_windows/host/SharedInterface.h"

namespace host {

class ModeWindows {
 public:
  enum Mode { kCastClient, kCastServer, kRemoteServer, kModeCount };

  // create non-null: its window, kept for mode (0 when it made none: traced). Null: the
  // mode's window is forgotten, and closed when it still exists; returns 0.
  HWND hand(Mode mode, SharedInterface::WindowCreator create);
  HWND window(Mode mode) const;
  // True for a non-null window kept for mode.
  bool owns(Mode mode, HWND window) const;

 private:
  static void close(HWND window);

  mutable std::mutex mutex_;
  HWND windows_[kModeCount] = {};
};

}  // namespace host
