// Helpers of the bar menu tests: a bar on memory services at a hand-set time, a listener
// that answers the delete-page query, and a host whose states the test sets and which
// notes what it was asked to do. Test code only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "main/view/barmenu/MenuHost.h"
#include "platform/gui/AnimationClock.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/MemoryBarServices.h"

namespace main {
namespace view {
namespace controlbar {
namespace testsupport {

namespace cb = quillora::view::controlbar;

class HandClock : public quillora::gui::AnimationClock {
 public:
  uint32_t tick = 100000;
  uint32_t now() override { return tick; }
};

class DeleteListener : public cb::testsupport::RecordingListener {
 public:
  int32_t canDelete = 1;
  int32_t query(int32_t what) override { return what == 40 ? canDelete : 0; }
};

// A window on the bar that only notes its closing.
class NotedWindow : public quillora::gui::WindowOnBar {
 public:
  explicit NotedWindow(std::vector<std::string>* calls) : calls_(calls) {}
  void close() override { calls_->push_back("closed"); }

 private:
  std::vector<std::string>* calls_;
};

class FakeHost : public MenuHost {
 public:
  uint32_t recording = 0;
  uint32_t remote = 0;
  bool camera = false;
  bool readerStarts = true;
  std::vector<std::string> calls;

  uint32_t recordingState() override { return recording; }
  uint32_t remoteState() override { return remote; }
  bool cameraShown() override { return camera; }
  void toggleCamera() override { calls.push_back("camera"); }
  bool launchReader() override {
    calls.push_back("reader");
    return readerStarts;
  }
  void openNoteProperties(cb::ControlBar* bar) override { open(bar, "note properties"); }
  void openRemoteSettings(cb::ControlBar* bar) override { open(bar, "remote settings"); }

 private:
  void open(cb::ControlBar* bar, const char* what) {
    calls.push_back(what);
    windows_.push_back(std::make_unique<NotedWindow>(&calls));
    bar->setWindowOnBar(windows_.back().get());
  }
  std::vector<std::unique_ptr<NotedWindow>> windows_;
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace main
