// One server and 50 clients playing ping-pong over loopback for a bounded time: every
// session's datagrams are handled in order, no thread outlives the sockets and the
// memory in use returns to where it was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/ThreadCount.h"
#include "platform/net/MdpTestSupport.h"
#include "platform/net/NetTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' count of heap bytes in use (their allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define QUILLORA_HEAP_IN_USE 1
#endif

namespace quillora::net {
namespace {

using testsupport::EventLog;

constexpr int kClients = 50;
constexpr auto kExchangeTime = std::chrono::milliseconds(1500);

std::atomic<int> liveUsers{0};

// Counters travel as decimal text; the server echoes each one, the client sends the next.
std::string text(long value) { return std::to_string(value); }
long valueOf(const char* data, int length) { return std::stol(std::string(data, static_cast<size_t>(length))); }

struct Failures {
  std::atomic<long> outOfOrder{0};
  std::atomic<long> badSequence{0};
};

class CountingUser : public wMdpServerSocket {
 public:
  CountingUser(EventLog& log) : log_(log) { ++liveUsers; }
  ~CountingUser() override { --liveUsers; }
  void onAccepted() override {
    accepted = true;
    log_.add("accepted");
  }
  void onClose(uint8_t reason, wMdpServerSocketContainer*) override {
    log_.add("close " + std::to_string(reason));
    delete this;
  }
  // Under the container's lock: the last counter, and data packets since acceptance.
  long last = 0;
  bool accepted = false;
  long sinceAccept = 0;

 private:
  EventLog& log_;
};

class EchoServer : public wMdpServerSocketContainer {
 public:
  EchoServer(const MdpSettings& settings, Failures& failures)
      : wMdpServerSocketContainer(settings), failures_(failures) {}
  ~EchoServer() override { stop(); }

  void onAccept(const os::SocketAddress* peer, const char*, int) override {
    {
      std::lock_guard<std::mutex> lock(peersLock_);
      peers_.push_back(*peer);
    }
    reply(peer, new CountingUser(log), "0", 1);
  }
  void onReceive(const os::SocketAddress* peer, wMdpServerSocket* user, const char* data, int length,
                 uint8_t sequence) override {
    auto* counting = static_cast<CountingUser*>(user);
    const long value = valueOf(data, length);
    if (value != counting->last + 1) ++failures_.outOfOrder;
    // The sequence counts data packets since registration, then since acceptance.
    const long expected = counting->accepted ? ++counting->sinceAccept : value;
    if (sequence != static_cast<uint8_t>(expected)) ++failures_.badSequence;
    counting->last = value;
    ++handled;
    reply(peer, user, data, length);
  }
  std::vector<os::SocketAddress> peers() {
    std::lock_guard<std::mutex> lock(peersLock_);
    return peers_;
  }

  EventLog log;
  std::atomic<long> handled{0};

 private:
  Failures& failures_;
  std::mutex peersLock_;
  std::vector<os::SocketAddress> peers_;  // guarded by peersLock_
};

class PingClient : public wMdpClientSocket {
 public:
  PingClient(const MdpSettings& settings, Failures& failures) : wMdpClientSocket(settings), failures_(failures) {}
  ~PingClient() override { stop(); }

  void onReceive(const char* data, int length) override {
    const long value = valueOf(data, length);
    if (value != sent_) ++failures_.outOfOrder;
    if (!replied_.exchange(true)) log.add("replied");
    sent_ = value + 1;
    send(text(sent_).c_str(), static_cast<int>(text(sent_).size()));
  }
  void onAccepted() override { log.add("accepted"); }
  void onClose(uint8_t reason) override { log.add("close " + std::to_string(reason)); }

  EventLog log;

 private:
  Failures& failures_;
  long sent_ = 0;  // receive thread only
  std::atomic<bool> replied_{false};
};

struct Round {
  long handled = 0;
};

void runRound(Round& round) {
  Failures failures;
  MdpSettings settings;
  settings.waitMs = 50;
  settings.local = os::SocketAddress::loopback(0);
  EchoServer server(settings, failures);
  ASSERT_EQ(server.start(), 1);
  os::SocketAddress address;
  ASSERT_TRUE(server.localAddress(address));

  std::vector<std::unique_ptr<PingClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<PingClient>(settings, failures));
    const std::string hello = "client " + text(i);
    ASSERT_EQ(clients.back()->connect(address, static_cast<int>(hello.size()), hello.c_str()), 1);
  }
  for (auto& client : clients) ASSERT_TRUE(client->log.waitFor("replied"));
  std::this_thread::sleep_for(kExchangeTime);

  // Every peer registered before its first reply went out, so the list is complete.
  const std::vector<os::SocketAddress> peers = server.peers();
  ASSERT_EQ(peers.size(), static_cast<size_t>(kClients));
  for (const os::SocketAddress& peer : peers) EXPECT_EQ(server.accept(&peer), 1);
  for (auto& client : clients) EXPECT_TRUE(client->log.waitFor("accepted"));
  EXPECT_TRUE(server.log.waitForCount("accepted", kClients));
  EXPECT_EQ(server.countPending(), 0);

  for (auto& client : clients) client->stop();
  EXPECT_TRUE(server.log.waitForCount("close 0", kClients));
  for (auto& client : clients) EXPECT_EQ(client->log.count("close 1"), 1);
  server.stop();

  EXPECT_EQ(failures.outOfOrder.load(), 0);
  EXPECT_EQ(failures.badSequence.load(), 0);
  EXPECT_EQ(liveUsers.load(), 0);
  round.handled = server.handled.load();
}

TEST(MdpLoad, FiftyClientsExchangeInOrderAndLeaveNoThreadOrMemoryBehind) {
  Round warmUp;  // the first round also sets up what lives as long as the process
  runRound(warmUp);
  const int32_t threads = testsupport::settledThreadCount(os::processThreadCount());
#ifdef QUILLORA_HEAP_IN_USE
  const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
#endif
  Round measured;
  runRound(measured);
  EXPECT_EQ(testsupport::settledThreadCount(threads), threads);
#ifdef QUILLORA_HEAP_IN_USE
  const size_t heapAfter = __sanitizer_get_current_allocated_bytes();
  // Tens of thousands of datagrams went through; a leak of even a byte each shows.
  EXPECT_LT(heapAfter, heapBefore + 64 * 1024) << heapBefore << " -> " << heapAfter;
#endif
  EXPECT_GT(measured.handled, 0);
  std::printf("data packets handled in %lld ms by one server for %d clients: %ld and %ld\n",
              static_cast<long long>(kExchangeTime.count()), kClients, warmUp.handled, measured.handled);
}

}  // namespace
}  // namespace quillora::net
