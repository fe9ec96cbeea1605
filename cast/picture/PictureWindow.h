// Where a cast server shows what a client sends: a topmost popup over the display the
// server was placed on, hidden until the first frame arrives and again when that
// client's channel ends. The channel's threads copy each frame's changed tiles in under
// a lock; the window's own thread draws, scaled to the display with bars where the
// shapes differ.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cast/channel/PictureReceiver.h"
#include "os/Mutex.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/Clock.h"

namespace quillora::cast::picture {

class PictureWindow : public channel::PictureReceiver::Sink {
 public:
  // Told after a paint that showed a new frame: its time on the sender's clock and the
  // time the drawing was done. On the window's thread.
  using Presented = std::function<void(uint32_t captureTime, uint32_t shownAt)>;

  explicit PictureWindow(net::Clock* clock = nullptr);
  ~PictureWindow() override;
  PictureWindow(const PictureWindow&) = delete;
  PictureWindow& operator=(const PictureWindow&) = delete;

  // On the thread that will run its messages. display: where it shows, in virtual-screen
  // coordinates; the window stays hidden till a frame comes.
  bool create(const RECT& display);
  void destroy();
  HWND window() const { return window_; }
  void onPresented(Presented presented) { presented_ = std::move(presented); }

  // The receiver's, from its connection threads. The first channel to draw has the
  // display until it ends; frames of another meanwhile are not shown.
  void frameDrawn(const std::string& token, const tiles::TileDecoder& decoder) override;
  void channelClosed(const std::string& token) override;

  int32_t framesTaken();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  void paint();

  net::Clock& clock_;
  HWND window_ = nullptr;
  Presented presented_;
  os::Mutex mutex_;
  std::string token_ GUARDED_BY(mutex_);
  std::vector<uint32_t> picture_ GUARDED_BY(mutex_);
  int32_t width_ GUARDED_BY(mutex_) = 0;
  int32_t height_ GUARDED_BY(mutex_) = 0;
  uint32_t captureTime_ GUARDED_BY(mutex_) = 0;
  bool fresh_ GUARDED_BY(mutex_) = false;  // a frame not yet painted
  int32_t frames_ GUARDED_BY(mutex_) = 0;
};

}  // namespace quillora::cast::picture
