// What the main menu and the record button ask of the board outside their bar: the
// recorder's and the remote app's state words, the camera preview, the reader program
// and the two windows the menu opens over its bar. The board's form reads the main
// window and the host; tests use a fake. UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/view/controlbar/ControlBar.h"

namespace main {
namespace view {
namespace controlbar {

class MenuHost {
 public:
  // The recording word now: top bits 00 none, bit 30 recording, bit 31 paused; low 24
  // bits the seconds recorded.
  virtual uint32_t recordingState() = 0;
  // The remote word: top bits 01 connected, 10 disconnected.
  virtual uint32_t remoteState() = 0;
  virtual bool cameraShown() = 0;
  virtual void toggleCamera() = 0;
  // Starts the reader program without a file; true when it started.
  virtual bool launchReader() = 0;
  // Opens the window and hands it to the bar's slot (nothing when it cannot be made).
  virtual void openNoteProperties(quillora::view::controlbar::ControlBar* bar) = 0;
  virtual void openRemoteSettings(quillora::view::controlbar::ControlBar* bar) = 0;

 protected:
  ~MenuHost() = default;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
