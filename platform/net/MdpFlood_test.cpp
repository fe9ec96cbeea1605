// A server flooded over loopback by 100,000 forged sources (10,000 under Wine), each a socket bound to its
// own 127.x.y.z address that sends one connect, which the owner answers as it answers
// any client: the pending peers and the memory in use stay bounded, and a client
// accepted before the flood keeps its session through it, sending all along. A client
// still waiting for acceptance keeps its place through a smaller flood.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "os/AwaitTestSupport.h"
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

#ifdef _WIN32
// Under Wine each socket costs about 3 ms of calls: a tenth, still 39 times the cap.
constexpr uint32_t kForgedSources = 10000;
#else
constexpr uint32_t kForgedSources = 100000;
#endif
// Sent before the server is waited for: well within a loopback socket's receive buffer.
constexpr uint32_t kBatch = 250;

class FreeingUser : public wMdpServerSocket {
 public:
  void onClose(uint8_t, wMdpServerSocketContainer*) override { delete this; }
};

class FloodedServer : public wMdpServerSocketContainer {
 public:
  explicit FloodedServer(const MdpSettings& settings) : wMdpServerSocketContainer(settings) {}
  ~FloodedServer() override { stop(); }

  void onAccept(const os::SocketAddress* peer, const char* data, int length) override {
    if (std::string(data, static_cast<size_t>(length)) == "client") {
      reply(peer, new testsupport::LoggingUser(log), "hello", 5);
    } else {
      reply(peer, new FreeingUser, "hello", 5);
      ++forged;
    }
    const int pending = countPending();
    if (pending > maxPending.load()) maxPending.store(pending);
  }
  void onReceive(const os::SocketAddress* peer, wMdpServerSocket*, const char* data, int length,
                 uint8_t) override {
    log.add("data " + std::string(data, static_cast<size_t>(length)));
    accept(peer);
  }

  EventLog log;
  std::atomic<uint32_t> forged{0};
  std::atomic<int> maxPending{0};
};

// Source i: 127.1.0.0 and up.
os::SocketAddress forgedSource(uint32_t i) { return os::SocketAddress::ipv4(0x7F010000u + i, 0); }

TEST(MdpFlood, ForgedSourcesKeepPendingPeersAndMemoryBoundedAndAnAcceptedClientItsSession) {
  MdpSettings settings;
  settings.waitMs = 50;
  settings.local = os::SocketAddress::loopback(0);
  ASSERT_EQ(settings.maxPending, 256);
  FloodedServer server(settings);
  ASSERT_EQ(server.start(), 1);
  os::SocketAddress address;
  ASSERT_TRUE(server.localAddress(address));

  testsupport::LoggingClient client(settings);
  client.answer = [](testsupport::LoggingClient& c, const std::string&) { c.send("first", 5); };
  ASSERT_EQ(client.connect(address, 6, "client"), 1);
  ASSERT_TRUE(client.log.waitFor("accepted"));
  ASSERT_TRUE(server.log.waitFor("user accepted"));

#ifdef QUILLORA_HEAP_IN_USE
  const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
#endif
  const uint8_t connect[7] = {0x80, 'f', 'o', 'r', 'g', 'e', 'd'};
  for (uint32_t sent = 0; sent < kForgedSources;) {
    for (uint32_t end = sent + kBatch; sent < end && sent < kForgedSources; ++sent) {
      os::UdpSocket forged;
      ASSERT_TRUE(forged.open());
      ASSERT_TRUE(forged.bind(forgedSource(sent))) << sent;
      ASSERT_EQ(forged.sendTo(address, connect, sizeof connect), static_cast<int32_t>(sizeof connect));
    }
    // Loopback keeps the order of arrival: once the client's mark is handled, so is the batch.
    // The mark is a datagram too, and a full socket buffer drops it like any other: it is
    // sent again until the server has it.
    const std::string mark = "mark " + std::to_string(sent);
    bool marked = false;
    for (int attempt = 0; attempt < 20 && !marked; ++attempt) {
      ASSERT_EQ(client.send(mark.c_str(), static_cast<int>(mark.size())), 1);
      marked = server.log.waitFor("data " + mark, 500);
    }
    ASSERT_TRUE(marked) << server.forged.load() << " of " << sent;
  }
  if (testsupport::boundLoopbackSourcesKept()) {
    // Loopback drops a datagram now and then when the server's socket buffer is full (a
    // slow sanitizer build beside other tests): a few of a batch may never arrive.
    EXPECT_GE(server.forged.load(), kForgedSources * 99 / 100);
  } else {
    // Every source reads as 127.0.0.1 with its port, and a closed socket's port comes
    // back now and then: its connect comes from a registered peer and is ignored.
    EXPECT_GT(server.forged.load(), kForgedSources * 9 / 10);
  }
#ifdef QUILLORA_HEAP_IN_USE
  const size_t heapAfter = __sanitizer_get_current_allocated_bytes();
  // 100,000 registered peers with their users would take megabytes.
  EXPECT_LT(heapAfter, heapBefore + 512 * 1024) << heapBefore << " -> " << heapAfter;
#endif
  EXPECT_EQ(server.maxPending.load(), 256);
  EXPECT_EQ(server.countPending(), 256);

  // The accepted client still has its session: its data gets through, nobody closed it.
  ASSERT_EQ(client.send("after", 5), 1);
  EXPECT_TRUE(server.log.waitFor("data after"));
  EXPECT_EQ(client.state(), wMdpClientSocket::kConnected);
  EXPECT_EQ(client.log.count("close 0") + client.log.count("close 2"), 0);
  EXPECT_EQ(server.log.count("user close 2"), 0);
  std::printf("forged connects handled: %u\n", server.forged.load());
}

// 300 connects, more than the table's 256 places, while a client waits for acceptance:
// from one other address (each its own port) they push out only each other, from as many
// addresses they find no room. The client then keys in and is accepted.
TEST(MdpFlood, AClientWaitingForAcceptanceKeepsItsPlaceThroughForgedConnects) {
  if (!testsupport::boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  struct Case {
    const char* what;
    uint32_t (*source)(uint32_t i);
  };
  const Case cases[] = {
      {"one address", [](uint32_t) { return 0x7F000002u; }},
      {"an address each", [](uint32_t i) { return 0x7F010000u + i; }},
  };
  constexpr uint32_t kConnects = 300;
  for (const Case& c : cases) {
    MdpSettings settings;
    settings.waitMs = 50;
    settings.local = os::SocketAddress::loopback(0);
    FloodedServer server(settings);
    ASSERT_EQ(server.start(), 1) << c.what;
    os::SocketAddress address;
    ASSERT_TRUE(server.localAddress(address));

    testsupport::LoggingClient desk(settings);
    ASSERT_EQ(desk.connect(address, 6, "client"), 1) << c.what;
    ASSERT_TRUE(desk.log.waitFor("reply hello")) << c.what;

    const uint8_t connect[7] = {0x80, 'f', 'o', 'r', 'g', 'e', 'd'};
    // Kept open to the end, so that no two share a port.
    std::vector<std::unique_ptr<os::UdpSocket>> sources;
    for (uint32_t sent = 0; sent < kConnects;) {
      // A batch the server's receive buffer holds whole, then the server catches up.
      for (uint32_t end = sent + 50; sent < end && sent < kConnects; ++sent) {
        sources.push_back(std::make_unique<os::UdpSocket>());
        ASSERT_TRUE(sources.back()->open());
        ASSERT_TRUE(sources.back()->bind(os::SocketAddress::ipv4(c.source(sent), 0))) << sent;
        ASSERT_EQ(sources.back()->sendTo(address, connect, sizeof connect), static_cast<int32_t>(sizeof connect));
      }
      quillora::testsupport::awaitTrue([&] { return server.forged.load() >= sent; }, std::chrono::milliseconds(5000));
    }
    EXPECT_GE(server.forged.load(), 256u) << c.what;
    EXPECT_EQ(server.countPending(), 256) << c.what;

    ASSERT_EQ(desk.send("key", 3), 1) << c.what;
    EXPECT_TRUE(desk.log.waitFor("accepted")) << c.what;
    EXPECT_EQ(desk.log.count("close 2"), 0) << c.what;
    EXPECT_EQ(desk.state(), wMdpClientSocket::kConnected) << c.what;
    server.stop();
  }
}

}  // namespace
}  // namespace quillora::net
