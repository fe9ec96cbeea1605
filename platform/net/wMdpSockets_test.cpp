/*
 * Runs client and server sockets against each other over loopback, or one of them against a
 * PeerSocket that sends and checks raw packets. Callbacks write lines to each side's log on its
 * receive thread; the test waits for a line before it reads the log or the state, and the order of
 * the lines is what most tests compare. Time-outs follow a clock that the tests advance by hand,
 * so ten seconds pass at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/ThreadCount.h"
#include "platform/net/MdpTestSupport.h"
#include "platform/net/NetTestSupport.h"
#include "platform/net/wDataCommunication.h"

namespace quillora::net {
namespace {

using testsupport::EventLog;
using testsupport::LoggingClient;
using testsupport::LoggingServer;
using testsupport::ManualClock;
using testsupport::PeerSocket;
using testsupport::quickSettings;

using Bytes_ = std::vector<uint8_t>;

// The size is checked first, so an empty result gives false instead of reading d[0]; a header
// followed by data does not match either.
bool isHeader(const Bytes_& d, uint8_t header) { return d.size() == 1 && d[0] == header; }

class MdpSocketsTest : public ::testing::Test {
 protected:
  // As a fixture member it outlives the sockets in the test body, whose threads hold a pointer to
  // it until they are destroyed.
  ManualClock clock{1000};
};

TEST_F(MdpSocketsTest, AClientAndAServerShakeHandsAndPartOverLoopback) {
  LoggingServer server(quickSettings(&clock));
  ASSERT_EQ(server.start(), 1);
  EXPECT_EQ(server.start(), 0);
  LoggingClient client(quickSettings(&clock));
  // Runs on the client's receive thread when the reply arrives; the server logs this packet as
  // data #1 and accepts on it.
  client.answer = [](LoggingClient& c, const std::string&) { c.send("KEY", 3); };
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);  // an empty hello

  // Each side logs on its own thread, so one wait would not show that the other side is done.
  ASSERT_TRUE(server.log.waitFor("user accepted"));
  ASSERT_TRUE(client.log.waitFor("accepted"));
  EXPECT_EQ(server.log.lines(), std::vector<std::string>({"connect ", "data #1 KEY", "user accepted"}));
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"reply NAME=server", "accepted"}));
  EXPECT_EQ(client.state(), wMdpClientSocket::kConnected);
  // An accepted peer no longer counts as pending, though it stays registered.
  EXPECT_EQ(server.countPending(), 0);

  client.stop();
  // Idle rather than closed, because stop() has also joined the thread.
  EXPECT_EQ(client.state(), 0);
  EXPECT_EQ(client.log.lines().back(), "close 1");
  ASSERT_TRUE(server.log.waitFor("user close 0"));  // a client's close reaches the user as 0
  server.stop();
  EXPECT_FALSE(server.isStarted());
}

TEST_F(MdpSocketsTest, TheReplyAfterTheAcceptReachesTheClientOnce) {
  LoggingServer server(quickSettings(&clock));
  server.afterAccept = "SESSION=00112233445566778899aabbccddeeff";
  ASSERT_EQ(server.start(), 1);
  LoggingClient client(quickSettings(&clock));
  client.answer = [](LoggingClient& c, const std::string&) { c.send("KEY", 3); };
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);
  ASSERT_TRUE(client.log.waitFor("after accept SESSION=00112233445566778899aabbccddeeff"));
  // A second one is not passed on; the server's close behind them shows they arrived.
  os::SocketAddress peer;
  ASSERT_TRUE(client.localAddress(peer));
  // The server knows the client by loopback address and port, while the client's own socket may
  // name a different local address; just the port is taken over.
  peer = os::SocketAddress::loopback(peer.portNumber());
  // The 1 says that the packet went out whole, not that the client passed it on; the log below
  // shows that it did not.
  EXPECT_EQ(server.replyAccepted(&peer, "SESSION=x", 9), 1);
  EXPECT_EQ(server.replyAccepted(&peer, "y", 1), 1);
  server.close(&peer, 0);
  ASSERT_TRUE(client.log.waitFor("close 0"));
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"reply NAME=server", "accepted",
                                                          "after accept SESSION=00112233445566778899aabbccddeeff",
                                                          "close 0"}));
}

TEST_F(MdpSocketsTest, StoppingAServerWithTwoPeersSendsEachAClose1AndReportsTwoCloses) {
  LoggingServer server(quickSettings(&clock));
  // Without an accept both peers stay pending, which the count of 2 relies on.
  server.accepts = false;
  ASSERT_EQ(server.start(), 1);
  PeerSocket first;
  PeerSocket second;
  first.send(server.address(), {0x80});
  second.send(server.address(), {0x80, 'b'});
  // A peer is registered before its reply goes out, so once both replies are here the count is
  // settled. at(0) throws on an empty result instead of reading past it.
  ASSERT_EQ(first.receive().at(0), 0x81);
  ASSERT_EQ(second.receive().at(0), 0x81);
  EXPECT_EQ(server.countPending(), 2);
  server.stop();
  EXPECT_TRUE(isHeader(first.receive(), 0xF1));
  EXPECT_TRUE(isHeader(second.receive(), 0xF1));
  // Needs no wait: stop() has closed the peers and joined the thread by the time it returns.
  EXPECT_EQ(server.log.count("user close 1"), 2);
}

TEST_F(MdpSocketsTest, AClientGivesUpOnASilentServerAfter10Seconds) {
  PeerSocket silent;
  LoggingClient client(quickSettings(&clock));
  const char hello[] = "NAME=pc";
  // The length 7 covers NAME=pc without the terminating zero, which must not show up in the packet
  // below.
  ASSERT_EQ(client.connect(silent.address(), 7, hello), 1);
  EXPECT_EQ(silent.receive(), Bytes_({0x80, 'N', 'A', 'M', 'E', '=', 'p', 'c'}));
  // One millisecond past the 10 s limit; it has to follow connect(), from which the limit is
  // counted.
  clock.advance(10001);
  ASSERT_TRUE(client.log.waitFor("close 2"));
  // Keep-alives (0xE0) may be queued ahead of the close, so they are skipped. 0xF2 is 0xF0 plus
  // reason 2, the time-out.
  EXPECT_TRUE(isHeader(silent.receiveUntil([](const Bytes_& d) { return d[0] != 0xE0; }), 0xF2));
  EXPECT_EQ(client.state(), wMdpClientSocket::kClosed);
  client.stop();
  // The session was already closed when stop() ran, so no second close is reported.
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"close 2"}));
}

TEST_F(MdpSocketsTest, AfterAReplyTheClientKeepsAliveAndReportsTheServersReasonBeforeAcceptance) {
  PeerSocket server;
  LoggingClient client(quickSettings(&clock));
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);
  os::SocketAddress clientAddress;
  // Also fetches the address the client sends from, which the test needs to answer it.
  ASSERT_EQ(server.receive(&clientAddress), Bytes_({0x80}));
  server.send(clientAddress, {0x81, 'n'});
  // The keep-alive expected next depends on the reply having been handled before the clock moves.
  ASSERT_TRUE(client.log.waitFor("reply n"));
  clock.advance(1500);
  EXPECT_TRUE(isHeader(server.receive(), 0xE0));
  // 0xF3 carries reason 3, passed on unchanged because no accept came before; after one, the
  // client would report 0.
  server.send(clientAddress, {0xF3});
  ASSERT_TRUE(client.log.waitFor("close 3"));
  EXPECT_TRUE(isHeader(server.receiveUntil([](const Bytes_& d) { return d[0] != 0xE0; }), 0xF0));
}

// Longer than any MDP datagram: a receive error on Windows, a cut datagram elsewhere.
// Neither may end a receive thread or pass for an accept.
TEST_F(MdpSocketsTest, AnOversizedDatagramNeitherAcceptsAConnectingClientNorEndsItsThread) {
  PeerSocket server;
  LoggingClient client(quickSettings(&clock));
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);
  os::SocketAddress clientAddress;
  ASSERT_EQ(server.receive(&clientAddress), Bytes_({0x80}));
  // The longest datagram is 1 + 4096 = 4097 bytes, so 5000 cannot fit. The leading 0x8F would pass
  // for an accept if the cut datagram were handled.
  Bytes_ oversized(5000, 0);
  oversized[0] = 0x8F;
  server.send(clientAddress, oversized);
  server.send(clientAddress, {0x81, 'r'});
  ASSERT_TRUE(client.log.waitFor("reply r"));  // still connecting: replies count
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"reply r"}));
}

TEST_F(MdpSocketsTest, AnOversizedDatagramDoesNotEndTheServersThread) {
  LoggingServer server(quickSettings(&clock));
  ASSERT_EQ(server.start(), 1);
  PeerSocket big;
  PeerSocket small;
  // Filled with 0x80, so a cut datagram handled by mistake would look like a connect and add a
  // second line to the log.
  big.send(server.address(), Bytes_(5000, 0x80));
  small.send(server.address(), {0x80, 's'});
  ASSERT_TRUE(server.log.waitFor("connect s"));
  EXPECT_EQ(server.log.lines(), std::vector<std::string>({"connect s"}));
}

// A thread cannot wait for itself: stop() from a callback only closes, and the next
// stop() joins.
TEST_F(MdpSocketsTest, BothEndsMayStopFromTheirOwnCallbacks) {
  class StoppingServer : public LoggingServer {
   public:
    using LoggingServer::LoggingServer;
    void onAccept(const os::SocketAddress* peer, const char* data, int length) override {
      // The base class replies first, which registers the peer; stop() then has a user to close
      // with reason 1.
      LoggingServer::onAccept(peer, data, length);
      stop();
    }
  } server(quickSettings(&clock));
  ASSERT_EQ(server.start(), 1);
  LoggingClient client(quickSettings(&clock));
  // Closes with reason 1 from the receive thread. The server's 0xF1 before acceptance would also
  // be reported as 1, so the expected line is the same whichever end is first.
  client.answer = [](LoggingClient& c, const std::string&) { c.stop(); };
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);
  ASSERT_TRUE(client.log.waitFor("close 1"));
  // The server says goodbye before it reports the close to its user socket, so the
  // client may hear it first.
  ASSERT_TRUE(server.log.waitFor("user close 1"));
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"reply NAME=server", "close 1"}));
  // The close is 1 and not 0: the server's thread is still in onAccept when it stops, so it cannot
  // have handled the client's goodbye before.
  EXPECT_EQ(server.log.lines(), std::vector<std::string>({"connect ", "user close 1"}));
  EXPECT_FALSE(server.isStarted());
  // These calls come from the test's thread, so they can join what the callbacks had to leave
  // running; the client turns idle only now.
  server.stop();
  client.stop();
  EXPECT_EQ(client.state(), wMdpClientSocket::kIdle);
}

TEST_F(MdpSocketsTest, TheClientsDestructorEndsItsThreadAndSaysGoodbye) {
  {
    LoggingClient warmUp(quickSettings(&clock));  // the first thread may start helpers
    warmUp.connect(os::SocketAddress::loopback(9), 0, nullptr);
  }
  PeerSocket server;
  const int32_t before = testsupport::settledThreadCount(os::processThreadCount());
  // The plain class, with no derived part that could be gone before the destructor ends the
  // thread.
  auto client = std::make_unique<wMdpClientSocket>(quickSettings(&clock));
  ASSERT_EQ(client->connect(server.address(), 0, nullptr), 1);
  EXPECT_EQ(os::processThreadCount(), before + 1);
  client.reset();  // no stop() first
  EXPECT_EQ(testsupport::settledThreadCount(before), before);
  EXPECT_EQ(server.receive(), Bytes_({0x80}));
  EXPECT_TRUE(isHeader(server.receive(), 0xF1));
}

TEST_F(MdpSocketsTest, ConnectUsesTheProcessWideServerAddressAndRefusesWhileOpen) {
  PeerSocket server;
  // The connect() calls below pass no address and so go to this one.
  wDataCommunication::mdpServerAddress = server.address();
  LoggingClient client(quickSettings(&clock));
  std::vector<char> hello(4097, 'h');
  EXPECT_EQ(client.connect(4097, hello.data()), 0);
  EXPECT_EQ(client.connect(-1, hello.data()), 0);
  // 4096 is the largest hello allowed; with the header byte it makes the 4097 bytes received
  // below.
  ASSERT_EQ(client.connect(4096, hello.data()), 1);
  EXPECT_EQ(server.receive().size(), 4097u);
  EXPECT_EQ(client.connect(0, nullptr), 0);  // a session is open
  EXPECT_EQ(client.send(hello.data(), 4097), 0);
  // send() does not ask for an accepted session: this one is still connecting, and null data sends
  // the bare header.
  EXPECT_EQ(client.send(nullptr, 0), 1);
  EXPECT_EQ(server.receive(), Bytes_({0x82}));

  // A close without stop(): the next connect finishes the old thread first.
  EXPECT_EQ(client.close(1), 1);
  EXPECT_TRUE(isHeader(server.receive(), 0xF1));
  ASSERT_EQ(client.connect(1, "x"), 1);
  EXPECT_EQ(server.receive(), Bytes_({0x80, 'x'}));
  client.stop();
  // One line from close(1) on the first session, one from stop() on the second; the refused
  // connects report nothing.
  EXPECT_EQ(client.log.lines(), std::vector<std::string>({"close 1", "close 1"}));
}

// An owner that throws ends the receive thread: the owner hears of it, the server no
// longer counts as started, its peers are closed at stop(), and it can start again.
TEST_F(MdpSocketsTest, AThrowingOwnerEndsTheServersThreadAndIsTold) {
  class Throwing : public LoggingServer {
   public:
    using LoggingServer::LoggingServer;
    void onReceive(const os::SocketAddress* peer, wMdpServerSocket* user, const char* data, int length,
                   uint8_t sequence) override {
      LoggingServer::onReceive(peer, user, data, length, sequence);
      // Passes through the protocol into receiveLoop(), which logs the text, clears started_ and
      // calls onEnded().
      throw std::runtime_error("owner failed");
    }
    void onEnded() override {
      log.add(isStarted() ? "ended, still started" : "ended");
      // On the receive thread this closes the peers but cannot join; the start() below does that.
      if (stopsWhenEnded) stop();
    }
    bool stopsWhenEnded = false;
  };
  for (const bool stopsWhenEnded : {false, true}) {
    SCOPED_TRACE(stopsWhenEnded ? "the owner stops in onEnded" : "the owner stops later");
    testsupport::TraceRecorder traces;
    Throwing server(quickSettings(&clock));
    server.accepts = false;
    server.stopsWhenEnded = stopsWhenEnded;
    ASSERT_EQ(server.start(), 1);
    // Taken while the server runs, since localAddress() gives nothing once started_ is false.
    const os::SocketAddress address = server.address();
    PeerSocket peer;
    peer.send(address, {0x80});
    const Bytes_ reply = peer.receive();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], 0x81);
    peer.send(address, {0x82, 'x'});
    ASSERT_TRUE(server.log.waitFor("ended"));
    EXPECT_FALSE(server.isStarted());
    const std::vector<std::string> lines = traces.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "E MDP: the server no longer receives: owner failed"), 1);

    // In the other round stop() follows the logged line on the server's thread, so the count could
    // be read before or after it.
    if (!stopsWhenEnded) {
      EXPECT_EQ(server.countPending(), 1);  // deaf, but the peer is still listed
    }
    ASSERT_EQ(server.start(), 1);  // stops first: the peer hears its close
    EXPECT_TRUE(isHeader(peer.receiveUntil([](const Bytes_& d) { return d.size() == 1; }), 0xF1));
    // Once in both rounds, although in the second one stop() runs in onEnded() and again inside
    // start().
    EXPECT_EQ(server.log.count("user close 1"), 1);
    EXPECT_EQ(server.countPending(), 0);
    PeerSocket next;
    // The address is asked for again because the restart opened and bound a new socket.
    next.send(server.address(), {0x80, 'n'});
    EXPECT_TRUE(server.log.waitFor("connect n"));
    server.stop();
  }
}

// A client whose owner throws closes its session as its own side (the server hears the
// close) and can connect again.
TEST_F(MdpSocketsTest, AThrowingClientOwnerEndsItsSessionWithAClose1) {
  testsupport::TraceRecorder traces;
  LoggingServer server(quickSettings(&clock));
  server.accepts = false;
  ASSERT_EQ(server.start(), 1);
  LoggingClient client(quickSettings(&clock));
  client.answer = [](LoggingClient&, const std::string&) { throw std::runtime_error("owner failed"); };
  ASSERT_EQ(client.connect(server.address(), 0, nullptr), 1);
  ASSERT_TRUE(client.log.waitFor("close 1"));
  // Closed and not idle: the ended thread is joined by the next connect() or stop().
  EXPECT_EQ(client.state(), wMdpClientSocket::kClosed);
  // The client's own reason 1 is not passed on; a close that comes from the peer reaches the user
  // as 0.
  ASSERT_TRUE(server.log.waitFor("user close 0"));
  const std::vector<std::string> lines = traces.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "E MDP: the client no longer receives: owner failed"), 1);

  client.answer = nullptr;
  ASSERT_EQ(client.connect(server.address(), 1, "2"), 1);
  // The log still holds the first session's reply, so the new session shows as the second one.
  EXPECT_TRUE(client.log.waitForCount("reply NAME=server", 2));
  // A reply is enough to count as connected; this server accepts nobody.
  EXPECT_EQ(client.state(), wMdpClientSocket::kConnected);
}

}  // namespace
}  // namespace quillora::net
