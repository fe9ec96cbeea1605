#include "launchers/host/ModeWindows.h"

#include "platform/Log.h"

namespace host {

namespace {

const char* nameOf(ModeWindows::Mode mode) {
  switch (mode) {
    case ModeWindows::kCastClient:
      return "cast client";
    case ModeWindows::kCastServer:
      return "cast server";
    default:
      return "remote server";
  }
}

}  // namespace

HWND ModeWindows::hand(Mode mode, SharedInterface::WindowCreator create) {
  if (mode < 0 || mode >= kModeCount) return nullptr;
  // The creator runs unlocked: the window it makes may call the host while it is created.
  HWND made = create ? create() : nullptr;
  if (create && !made) quillora::logError(QX_HERE, "Host", "%s window not created", nameOf(mode));
  HWND previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    previous = windows_[mode];
    windows_[mode] = made;
  }
  if (previous && previous != made) close(previous);
  return made;
}

HWND ModeWindows::window(Mode mode) const {
  if (mode < 0 || mode >= kModeCount) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  return windows_[mode];
}

bool ModeWindows::owns(Mode mode, HWND window) const { return window && this->window(mode) == window; }

void ModeWindows::close(HWND window) {
  if (!IsWindow(window)) return;
  // Only the window's own thread may destroy it; any other asks it to close.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    DestroyWindow(window);
  } else {
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace host
