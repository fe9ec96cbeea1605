// Helpers of the network tests: a clock set by hand, loopback-only adapter lists, a
// bare socket that plays the other end, a thread-safe trace recorder and bounded waits.
// No helper here ever sends outside 127.0.0.0/8.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/AwaitTestSupport.h"
#include "os/NetworkAdapters.h"
#include "os/SocketAddress.h"
#include "os/ThreadCount.h"
#include "os/UdpSocket.h"
#include "platform/Log.h"
#include "platform/net/Clock.h"
#include "platform/net/NetworkAdapterSource.h"

namespace quillora::net::testsupport {

// Long enough for a loaded machine, short enough that a lost datagram fails the test.
constexpr uint32_t kPatienceMs = static_cast<uint32_t>(quillora::testsupport::kPatience.count());

class ManualClock : public Clock {
 public:
  explicit ManualClock(uint32_t start = 1000) : now_(start) {}
  uint32_t now() override { return now_.load(); }
  void set(uint32_t tick) { now_.store(tick); }
  void advance(uint32_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<uint32_t> now_;
};

// Adapters with loopback addresses only, or a list that cannot be read.
class LoopbackAdapters : public NetworkAdapterSource {
 public:
  LoopbackAdapters() = default;
  explicit LoopbackAdapters(std::vector<os::NetworkAdapter> adapters) : adapters_(std::move(adapters)) {}
  static LoopbackAdapters unreadable() {
    LoopbackAdapters a;
    a.readable_ = false;
    return a;
  }
  // An adapter at 127.x.y.z (host order) whose mask makes it the target itself.
  static os::NetworkAdapter unicast(uint32_t address) { return {address, 0xFFFFFFFFu, true, true}; }

  bool read(std::vector<os::NetworkAdapter>& out) override {
    for (const os::NetworkAdapter& a : adapters_) {
      // A test that would broadcast beyond loopback is a broken test.
      EXPECT_EQ((a.address | ~a.mask) >> 24, 127u) << "a test adapter must stay in 127.0.0.0/8";
    }
    out = readable_ ? adapters_ : std::vector<os::NetworkAdapter>();
    return readable_;
  }

 private:
  std::vector<os::NetworkAdapter> adapters_;
  bool readable_ = true;
};

// A bare UDP socket on an ephemeral port that plays a peer byte by byte; bound to every
// local address, or to one loopback address (host order) to send from it.
class PeerSocket {
 public:
  explicit PeerSocket(uint32_t host = 0) {
    EXPECT_TRUE(socket_.open());
    EXPECT_TRUE(socket_.bind(os::SocketAddress::ipv4(host, 0)));
    os::SocketAddress bound;
    EXPECT_TRUE(socket_.localAddress(bound));
    address_ = host ? os::SocketAddress::ipv4(host, bound.portNumber()) : os::SocketAddress::loopback(bound.portNumber());
  }
  const os::SocketAddress& address() const { return address_; }

  void send(const os::SocketAddress& to, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(socket_.sendTo(to, bytes.data(), static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
  }
  // The next datagram, waiting at most waitMs; empty with from untouched when none came.
  std::vector<uint8_t> receive(os::SocketAddress* from = nullptr, uint32_t waitMs = kPatienceMs) {
    std::vector<uint8_t> buffer(16384);
    int32_t length = 0;
    os::SocketAddress sender;
    const os::UdpSocket::Receive r =
        socket_.receiveFrom(buffer.data(), static_cast<int32_t>(buffer.size()), length, sender, waitMs);
    if (r != os::UdpSocket::Receive::kDatagram) return {};
    if (from) *from = sender;
    buffer.resize(static_cast<size_t>(length));
    return buffer;
  }
  // Skips datagrams until one passes keep (bounded).
  std::vector<uint8_t> receiveUntil(const std::function<bool(const std::vector<uint8_t>&)>& keep,
                                    os::SocketAddress* from = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (std::chrono::steady_clock::now() < end) {
      std::vector<uint8_t> d = receive(from, 200);
      if (!d.empty() && keep(d)) return d;
    }
    return {};
  }

 private:
  os::UdpSocket socket_;
  os::SocketAddress address_;
};

// Whether a datagram from a socket bound to 127.0.0.3 arrives from that address; under
// Wine it does not, so tests that tell loopback senders apart by address skip there.
inline bool boundLoopbackSourcesKept() {
  PeerSocket sender(0x7F000003u);
  PeerSocket receiver;
  sender.send(receiver.address(), {1});
  os::SocketAddress seen;
  if (receiver.receive(&seen).empty()) return false;
  return seen.hostAddress() == 0x7F000003u;
}

// The process's thread count once it has settled at expected (a joined thread may be
// listed a moment longer), or what it is after the bounded wait.
inline int32_t settledThreadCount(int32_t expected) {
  quillora::testsupport::awaitTrue([&] { return os::processThreadCount() == expected; }, std::chrono::milliseconds(5000));
  return os::processThreadCount();
}

// Collects "I category: text" / "E category: text" of every trace call, from any thread;
// one recorder at a time.
class TraceRecorder {
 public:
  TraceRecorder() {
    std::lock_guard<std::mutex> lock(mutex());
    store().clear();
    setTraceSink(&record);
  }
  ~TraceRecorder() { setTraceSink(nullptr); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex());
    return store();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& store() {
    static std::vector<std::string> recorded;
    return recorded;
  }
  static void record(const char*, int, int level, const char* category, const char* format, va_list args) {
    char text[320];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> lock(mutex());
    store().push_back(std::string(level == kTraceError ? "E " : "I ") + category + ": " + text);
  }
};

}  // namespace quillora::net::testsupport
