/*
 * Streams a picture source to a server over one TCP connection, from a thread of its own. start()
 * prepares the socket and launches run(), which connects, sends the hello and then loops: capture,
 * encode, send, and wait on the socket for the rest of the frame interval. A message from the
 * server makes the next encode a key frame. The counters and ended_ are atomic because run()
 * writes them while other threads may read them.
 */
#include "cast/channel/PictureSender.h"

#include <chrono>
#include <vector>

#include "cast/channel/ChannelMessage.h"
#include "cast/channel/ChannelReader.h"
#include "cast/tiles/TileEncoder.h"
#include "platform/Log.h"

namespace quillora::cast::channel {

namespace {
constexpr const char* kTrace = "CPic";
constexpr uint32_t kSendStallMs = 2000;
}  // namespace

PictureSender::PictureSender(const Settings& settings)
    : settings_(settings), clock_(settings.clock ? *settings.clock : net::Clock::system()) {}

PictureSender::~PictureSender() { stop(); }

bool PictureSender::start() {
  if (!settings_.source || !socket_.open()) return false;
  if (settings_.local && !socket_.bind(*settings_.local)) {
    socket_.close();
    return false;
  }
  // Cleared before the thread exists; clearing it afterwards could erase the true that a quickly
  // failing run() had already stored.
  ended_.store(false);
  if (!thread_.start([this] { run(); })) {
    socket_.close();
    return false;
  }
  return true;
}

void PictureSender::stop() {
  // The interrupt comes first so that run() leaves a blocking socket call, which the join would
  // otherwise wait out. The socket is closed only after the join, when run() no longer uses it.
  socket_.interrupt();
  thread_.join();
  socket_.close();
}

void PictureSender::run() {
  if (socket_.connect(settings_.server, settings_.connectWithinMs) != os::TcpSocket::Wait::kReady) {
    logInfo(QX_HERE, kTrace, "picture channel: no connection");
    ended_.store(true);
    return;
  }
  std::vector<uint8_t> out;
  appendMessage(out, Kind::kHello, settings_.token);
  tiles::TileEncoder encoder(settings_.monitor);
  ChannelReader reader(ChannelReader::End::kClient);
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> frame;
  std::vector<uint8_t> incoming(256);
  std::vector<uint8_t> bytes;
  Kind kind;
  bool ok = socket_.sendAll(out.data(), static_cast<int32_t>(out.size()), kSendStallMs);
  using Micros = std::chrono::microseconds;
  const auto since = [](std::chrono::steady_clock::time_point t) {
    return static_cast<int64_t>(std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - t).count());
  };
  while (ok) {
    const uint32_t frameBegan = clock_.now();
    int32_t width = 0, height = 0;
    FrameReport report;
    auto began = std::chrono::steady_clock::now();
    if (settings_.source->capture(pixels, width, height)) {
      report.captureMicros = since(began);
      report.readyAt = clock_.now();
      frame.clear();
      const tiles::FrameView view{pixels.data(), width, height, width};
      began = std::chrono::steady_clock::now();
      // On false nothing is sent or counted, but the loop still goes on to the pause below.
      if (encoder.encode(view, report.readyAt, frame)) {
        report.encodeMicros = since(began);
        out.clear();
        appendMessage(out, Kind::kFrame, frame.data(), frame.size());
        ok = socket_.sendAll(out.data(), static_cast<int32_t>(out.size()), kSendStallMs);
        if (!ok) break;
        framesSent_.fetch_add(1);
        bytesSent_.fetch_add(static_cast<int64_t>(out.size()));
        if (encoder.lastWasKeyFrame()) keyFramesSent_.fetch_add(1);
        if (settings_.onFrame) {
          report.keyFrame = encoder.lastWasKeyFrame();
          report.tiles = encoder.lastTileCount();
          report.bytes = static_cast<int64_t>(out.size());
          settings_.onFrame(report);
        }
      }
    }
    // The pause between frames is also when the server's requests are read; the frame's
    // own work counts toward it, so the rate holds while a frame is slow to make.
    const uint32_t spent = net::ticksSince(clock_.now(), frameBegan);
    // With 66 ms a frame and 20 spent, the wait is 46 ms. At 66 or more it is 1 ms, so requests
    // are still read when frames run late.
    const uint32_t pause = spent < settings_.frameEveryMs ? settings_.frameEveryMs - spent : 1;
    int32_t length = 0;
    const os::TcpSocket::Wait w =
        socket_.receive(incoming.data(), static_cast<int32_t>(incoming.size()), length, pause);
    // The usual case: the interval passed without a request and the next frame is due.
    if (w == os::TcpSocket::Wait::kTimeout) continue;
    if (w != os::TcpSocket::Wait::kReady || length == 0) break;
    if (!reader.feed(incoming.data(), static_cast<size_t>(length))) break;
    while (reader.next(kind, bytes)) encoder.requestKeyFrame();
  }
  ended_.store(true);
}

}  // namespace quillora::cast::channel
