// The cast server's end of the picture channel: it listens on TCP and gives each
// connection a thread of its own. A connection is taken only from an IPv4 address that
// holds a session, and only as many wait for their hello from one address as it holds
// sessions: a stranger's connection is closed at once and holds no place. It must say
// hello with the session token of a peer the handshake accepted, from that peer's
// address, within helloWithinMs on the clock; anything else is closed before a single
// frame is read. Frames are drawn into that connection's decoder and handed to the
// sink; a peer that is revoked loses its channel at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "cast/channel/PeerAdmissions.h"
#include "cast/tiles/TileDecoder.h"
#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/TcpSocket.h"
#include "os/Thread.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/Clock.h"
#include "platform/net/TraceThrottle.h"

namespace quillora::cast::channel {

class PictureReceiver {
 public:
  // Told of each frame drawn, on that connection's thread: read the decoder's picture
  // and changed tiles there (copy or draw them), never keep the reference.
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void frameDrawn(const std::string& token, const tiles::TileDecoder& decoder) = 0;
    virtual void channelClosed(const std::string& /*token*/) {}
  };

  struct Settings {
    os::SocketAddress local;  // tests: 127.0.0.1 port 0
    net::Clock* clock = nullptr;  // null: the system's
    // A client says hello as it connects: a connection that does not is let go soon.
    uint32_t helloWithinMs = 2000;
    uint32_t pollMs = 50;  // how often a waiting thread looks at the clock
    PeerAdmissions* admissions = nullptr;  // not owned
    Sink* sink = nullptr;                  // not owned
  };

  // Each admitted peer's channel, and as many waiting for their hello.
  static constexpr size_t kMaxConnections = 2 * PeerAdmissions::kMaxPeers;

  explicit PictureReceiver(const Settings& settings);
  ~PictureReceiver();  // stops
  PictureReceiver(const PictureReceiver&) = delete;
  PictureReceiver& operator=(const PictureReceiver&) = delete;

  bool start();
  void stop();
  bool localAddress(os::SocketAddress& out) const { return listener_.localAddress(out); }
  // Connections whose hello was taken and that still run.
  int32_t openChannels();
  // Connections closed before their hello was taken (no session from their address,
  // wrong token, address or time).
  int32_t refused() const { return refused_.load(); }

  // The revoked token's channel ends now (PeerAdmissions calls this).
  void closeChannel(const std::string& token);

 private:
  struct Connection {
    os::TcpSocket socket;
    os::SocketAddress peer;
    os::Thread thread;
    std::string token;  // set once admitted (under the receiver's lock)
    std::atomic<bool> finished{false};
  };

  void acceptLoop();
  void serve(Connection& c);
  // Waits for the hello; true when the token and address match an admitted peer.
  bool takeHello(Connection& c, class ChannelReader& reader);
  void reapFinished() REQUIRES(mutex_);
  // Whether a connection from this address may wait for its hello now.
  bool placeFor(uint32_t hostAddress) REQUIRES(mutex_);

  const Settings settings_;
  net::Clock& clock_;
  os::TcpSocket listener_;
  os::Thread acceptThread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int32_t> refused_{0};
  os::Mutex mutex_;
  std::list<std::unique_ptr<Connection>> connections_ GUARDED_BY(mutex_);
  net::TraceThrottle refusalTraces_ GUARDED_BY(mutex_){1000};
};

}  // namespace quillora::cast::channel
