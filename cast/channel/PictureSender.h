// The cast client's end of the picture channel: one thread connects to the server,
// says hello with the session token, and then sends a frame of the picture source every
// frameEveryMs, a key frame whenever the server asks for one. It ends when the server
// closes the channel or stop() is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cast/tiles/PictureSource.h"
#include "os/SocketAddress.h"
#include "os/TcpSocket.h"
#include "os/Thread.h"
#include "platform/net/Clock.h"

namespace quillora::cast::channel {

class PictureSender {
 public:
  // What one frame cost the sender, for measurements.
  struct FrameReport {
    bool keyFrame = false;
    int32_t tiles = 0;
    int64_t bytes = 0;          // the message, header included
    int64_t captureMicros = 0;  // the source's call
    int64_t encodeMicros = 0;   // compare and pack
    uint32_t readyAt = 0;       // the clock when the frame was taken; it travels as its time
  };

  struct Settings {
    os::SocketAddress server;
    std::optional<os::SocketAddress> local;  // tests: the source address
    std::string token;
    uint16_t monitor = 0;
    uint32_t frameEveryMs = 66;  // about 15 a second
    uint32_t connectWithinMs = 3000;
    net::Clock* clock = nullptr;            // frame times and the key-frame timer; null: the system's
    tiles::PictureSource* source = nullptr;  // not owned; read on the sender's thread only
    std::function<void(const FrameReport&)> onFrame;  // on the sender's thread, after each frame sent
  };

  explicit PictureSender(const Settings& settings);
  ~PictureSender();  // stops
  PictureSender(const PictureSender&) = delete;
  PictureSender& operator=(const PictureSender&) = delete;

  bool start();
  void stop();
  // True once the thread has ended (the server closed, or the connect failed).
  bool ended() const { return ended_.load(); }
  int32_t framesSent() const { return framesSent_.load(); }
  int64_t bytesSent() const { return bytesSent_.load(); }
  int32_t keyFramesSent() const { return keyFramesSent_.load(); }

 private:
  void run();

  const Settings settings_;
  net::Clock& clock_;
  os::TcpSocket socket_;
  os::Thread thread_;
  std::atomic<bool> ended_{false};
  std::atomic<int32_t> framesSent_{0};
  std::atomic<int64_t> bytesSent_{0};
  std::atomic<int32_t> keyFramesSent_{0};
};

}  // namespace quillora::cast::channel
