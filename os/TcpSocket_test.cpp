/*
 * Exercises TcpSocket over real loopback connections: data in both directions, end of stream,
 * interrupts, timeouts, refusals, stalled peers and port exclusivity. Most of the work rests on
 * Connection, which builds a listener, a client and the accepted server side on one thread. Tests
 * that need two sides active at once put one on a Thread and read its results after join.
 */
#include "os/TcpSocket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/Thread.h"

namespace quillora::os {
namespace {

using Wait = TcpSocket::Wait;
// Milliseconds, so 20 seconds.
constexpr uint32_t kLong = 20000;  // bounded, so that a lost wake fails instead of hanging

// A listener on an ephemeral loopback port, a client connected to it, and the server's
// side of that connection.
struct Connection {
  TcpSocket listener;
  SocketAddress address;
  TcpSocket client;
  TcpSocket server;
  SocketAddress peer;

  Connection() {
    EXPECT_TRUE(listener.open());
    // Port 0 lets the system pick a free port; localAddress then fetches the one to connect to.
    EXPECT_TRUE(listener.bind(SocketAddress::loopback(0)));
    EXPECT_TRUE(listener.listen(1));
    EXPECT_TRUE(listener.localAddress(address));
    EXPECT_TRUE(client.open());
    // Can finish before accept is called, because the system completes the handshake and queues
    // the connection in the listen backlog.
    EXPECT_EQ(client.connect(address, kLong), Wait::kReady);
    EXPECT_EQ(listener.accept(server, peer, kLong), Wait::kReady);
  }
};

// Returns what it has when a receive fails, times out or meets the end of the stream, so the
// caller's comparison fails instead of the loop running on.
std::string receiveAll(TcpSocket& socket, size_t count) {
  std::string got;
  uint8_t buffer[4096];
  while (got.size() < count) {
    int32_t length = 0;
    if (socket.receive(buffer, sizeof buffer, length, kLong) != Wait::kReady || length == 0) break;
    got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
  }
  return got;
}

TEST(TcpSocket, CarriesBytesBothWaysAndTheEndOfASide) {
  Connection c;
  ASSERT_NE(c.address.portNumber(), 0);
  SocketAddress clientAddress;
  ASSERT_TRUE(c.client.localAddress(clientAddress));
  EXPECT_EQ(c.peer, clientAddress);
  EXPECT_EQ(c.peer.hostAddress(), 0x7F000001u);

  const std::string hello = "{\"type\":\"request\",\"cmd\":\"undo\"}";
  ASSERT_TRUE(c.client.sendAll(reinterpret_cast<const uint8_t*>(hello.data()), static_cast<int32_t>(hello.size()), kLong));
  EXPECT_EQ(receiveAll(c.server, hello.size()), hello);

  // Larger than any socket buffer, read while it is sent.
  std::vector<uint8_t> big(8 << 20);
  // Neighbouring bytes differ, so a dropped, repeated or swapped byte shows up in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  bool sent = false;
  Thread sender;
  // Sent from another thread because this one has to read meanwhile; otherwise the full buffers
  // would stall the send until kLong ran out.
  ASSERT_TRUE(sender.start([&] { sent = c.server.sendAll(big.data(), static_cast<int32_t>(big.size()), kLong); }));
  const std::string got = receiveAll(c.client, big.size());
  sender.join();
  EXPECT_TRUE(sent);
  EXPECT_TRUE(got == std::string(big.begin(), big.end()));

  ASSERT_TRUE(c.server.shutdownSend());
  uint8_t buffer[8];
  // Starts at -1, so the 0 expected below must have been written by receive.
  int32_t length = -1;
  EXPECT_EQ(c.client.receive(buffer, sizeof buffer, length, kLong), Wait::kReady);
  EXPECT_EQ(length, 0);
}

TEST(TcpSocket, InterruptWakesAnAcceptAndAReceiveOnAnotherThread) {
  Connection c;
  Wait accepted = Wait::kReady, received = Wait::kReady;
  Thread acceptor, receiver;
  ASSERT_TRUE(acceptor.start([&] {
    TcpSocket next;
    SocketAddress peer;
    accepted = c.listener.accept(next, peer, kLong);
  }));
  ASSERT_TRUE(receiver.start([&] {
    uint8_t buffer[4];
    int32_t length = 0;
    received = c.server.receive(buffer, sizeof buffer, length, kLong);
  }));
  // No need to wait until both threads are blocked: an interrupt lasts until close, so a wait that
  // starts later ends the same way.
  c.listener.interrupt();
  c.server.interrupt();
  acceptor.join();
  receiver.join();
  EXPECT_EQ(accepted, Wait::kInterrupted);
  EXPECT_EQ(received, Wait::kInterrupted);
  const uint8_t byte = 1;
  // One byte would fit the send buffer, so it is the interrupt that makes this fail.
  EXPECT_FALSE(c.server.sendAll(&byte, 1, kLong));
}

TEST(TcpSocket, WaitsEndInTimeAndFailuresAreReported) {
  Connection c;
  TcpSocket none;
  SocketAddress peer;
  // The constructor already accepted the only connection, so nothing is pending here.
  EXPECT_EQ(c.listener.accept(none, peer, 20), Wait::kTimeout);
  uint8_t buffer[4];
  int32_t length = 0;
  EXPECT_EQ(c.server.receive(buffer, sizeof buffer, length, 20), Wait::kTimeout);

  // A port nobody listens on any more refuses.
  const SocketAddress gone = c.address;
  c.listener.close();
  TcpSocket refused;
  ASSERT_TRUE(refused.open());
  EXPECT_EQ(refused.connect(gone, kLong), Wait::kError);

  // A closed socket does nothing.
  c.server.close();
  // kError, not kTimeout, although the timeout is 0: the closed socket is noticed before any
  // waiting.
  EXPECT_EQ(c.server.receive(buffer, sizeof buffer, length, 0), Wait::kError);
  EXPECT_FALSE(c.server.sendAll(buffer, 1, 0));
  EXPECT_FALSE(c.server.setKeepAlive(10000, 1000));
}

TEST(TcpSocket, APeerThatStopsReadingEndsTheSendAfterTheStall) {
  Connection c;
  std::vector<uint8_t> flood(64 << 20, 0x5A);
  // Nobody reads the client side, so the buffers fill long before 64 MiB are taken, and 300 ms
  // without progress then end the send.
  EXPECT_FALSE(c.server.sendAll(flood.data(), static_cast<int32_t>(flood.size()), 300));
}

TEST(TcpSocket, KeepAliveOnAnAcceptedSocketAndAnExclusivePort) {
  Connection c;
  ASSERT_TRUE(c.server.setKeepAlive(10000, 1000));
  EXPECT_TRUE(c.server.keepAliveOn());

  TcpSocket second;
  ASSERT_TRUE(second.open());
  EXPECT_FALSE(second.bind(c.address));
  // Address 0 means every local address, so this tries to take the listener's port by the wider
  // binding after the exact one was refused.
  EXPECT_FALSE(second.bind(SocketAddress::ipv4(0, c.address.portNumber())));
}

}  // namespace
}  // namespace quillora::os
