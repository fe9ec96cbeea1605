// The board's LAN discovery listener for casting: what it hears (queries, announcements,
// byes) goes to the host, which carries the cast. Started and stopped on the UI thread;
// the host is told from the listener's receive thread, with pointers valid for the call.
#pragma once

#include "platform/net/wDiscovery.h"

namespace main {

class BoardDiscovery : private quillora::net::wDiscovery::IDiscovery {
 public:
  explicit BoardDiscovery(const quillora::net::wDiscovery::Settings& settings) : discovery_(settings) {}
  ~BoardDiscovery() override { discovery_.stop(); }
  BoardDiscovery(const BoardDiscovery&) = delete;
  BoardDiscovery& operator=(const BoardDiscovery&) = delete;

  // False when it cannot listen (the port is taken, no socket).
  bool start() { return discovery_.start(this) == 1; }
  void stop() { discovery_.stop(); }
  bool running() const { return discovery_.isStarted(); }
  uint16_t port() const { return discovery_.port(); }

 private:
  void onDiscovery(quillora::net::wDiscovery* discovery, const void* payload,
                   const quillora::os::SocketAddress* from) override;

  quillora::net::wDiscovery discovery_;
};

}  // namespace main
