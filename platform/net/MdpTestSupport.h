// MDP ends for the socket tests: a client and a server container that log their
// callbacks, and the server's user objects, which log and free themselves.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/NetTestSupport.h"
#include "platform/net/wMdpClientSocket.h"
#include "platform/net/wMdpServerSocketContainer.h"

namespace quillora::net::testsupport {

// Lines from any thread, and bounded waits for them.
class EventLog {
 public:
  void add(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
  }
  // True once line was logged (bounded).
  bool waitFor(const std::string& line, uint32_t patienceMs = kPatienceMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(patienceMs),
                             [&] { return std::count(lines_.begin(), lines_.end(), line) > 0; });
  }
  bool waitForCount(const std::string& line, long count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                             [&] { return std::count(lines_.begin(), lines_.end(), line) >= count; });
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  long count(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::count(lines_.begin(), lines_.end(), line);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

inline MdpSettings quickSettings(Clock* clock) {
  MdpSettings s;
  s.clock = clock;
  s.waitMs = 10;  // the manual clock decides the time-outs; this only paces the checks
  s.local = os::SocketAddress::loopback(0);
  return s;
}

class LoggingClient : public wMdpClientSocket {
 public:
  explicit LoggingClient(const MdpSettings& settings) : wMdpClientSocket(settings) {}
  ~LoggingClient() override { stop(); }

  void onReceive(const char* data, int length) override {
    log.add("reply " + std::string(data, static_cast<size_t>(length)));
    if (answer) answer(*this, std::string(data, static_cast<size_t>(length)));
  }
  void onAccepted() override { log.add("accepted"); }
  void onAcceptedReply(const char* data, int length) override {
    log.add("after accept " + std::string(data, static_cast<size_t>(length)));
  }
  void onClose(uint8_t reason) override { log.add("close " + std::to_string(reason)); }

  EventLog log;
  // Receive thread: what the client does with a reply.
  std::function<void(LoggingClient&, const std::string&)> answer;
};

class LoggingUser : public wMdpServerSocket {
 public:
  explicit LoggingUser(EventLog& log) : log_(log) {}
  void onAccepted() override { log_.add("user accepted"); }
  void onClose(uint8_t reason, wMdpServerSocketContainer*) override {
    log_.add("user close " + std::to_string(reason));
    delete this;
  }

 private:
  EventLog& log_;
};

// Replies "NAME=server" to every connect and accepts a peer at its first data packet,
// unless told otherwise.
class LoggingServer : public wMdpServerSocketContainer {
 public:
  explicit LoggingServer(const MdpSettings& settings) : wMdpServerSocketContainer(settings) {}
  ~LoggingServer() override { stop(); }

  void onAccept(const os::SocketAddress* peer, const char* data, int length) override {
    log.add("connect " + std::string(data, static_cast<size_t>(length)));
    if (replies) reply(peer, new LoggingUser(log), "NAME=server", 11);
  }
  void onReceive(const os::SocketAddress* peer, wMdpServerSocket*, const char* data, int length,
                 uint8_t sequence) override {
    log.add("data #" + std::to_string(sequence) + " " + std::string(data, static_cast<size_t>(length)));
    if (accepts && accept(peer) && !afterAccept.empty()) {
      replyAccepted(peer, afterAccept.data(), static_cast<int>(afterAccept.size()));
    }
  }
  os::SocketAddress address() {
    os::SocketAddress a;
    EXPECT_TRUE(localAddress(a));
    return a;
  }

  EventLog log;
  bool replies = true;
  bool accepts = true;
  std::string afterAccept;  // sent once a peer is accepted, when not empty
};

}  // namespace quillora::net::testsupport
