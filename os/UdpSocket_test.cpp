/*
 * Exercises UdpSocket over the system's real loopback interface. Tests that need an address build
 * a BoundSocket, which binds to port 0 and reads back the port the system picked, so parallel runs
 * do not collide on a fixed one. One such socket sends to the address another reports, and the
 * outcome of receiveFrom is checked together with the length and sender it fills in. The other
 * tests cover timeouts, interruption, refused binds and reopening.
 */
#include "os/UdpSocket.h"

#include <gtest/gtest.h>

#include <vector>

#include "os/Thread.h"

namespace quillora::os {
namespace {

// A socket bound to an ephemeral loopback port, and that port.
struct BoundSocket {
  UdpSocket socket;
  SocketAddress address;

  BoundSocket() {
    // EXPECT, because gtest's fatal ASSERT macros return and so cannot be used in a constructor.
    EXPECT_TRUE(socket.open());
    EXPECT_TRUE(socket.bind(SocketAddress::loopback(0)));
    EXPECT_TRUE(socket.localAddress(address));
  }
};

TEST(UdpSocket, CarriesADatagramOverLoopbackWithItsSender) {
  BoundSocket receiver;
  BoundSocket sender;
  ASSERT_NE(receiver.address.portNumber(), 0);
  const uint8_t bytes[] = {0x80, 1, 2, 3};
  ASSERT_EQ(sender.socket.sendTo(receiver.address, bytes, 4), 4);

  uint8_t buffer[16] = {};
  int32_t length = -1;
  SocketAddress from;
  ASSERT_EQ(receiver.socket.receiveFrom(buffer, sizeof buffer, length, from, 10000), UdpSocket::Receive::kDatagram);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_EQ(from, sender.address);  // all 16 bytes, the zero tail included
  EXPECT_EQ(from.hostAddress(), 0x7F000001u);
}

TEST(UdpSocket, ReportsADatagramLargerThanTheBufferAsTruncatedAndGoesOn) {
  BoundSocket receiver;
  BoundSocket sender;
  std::vector<uint8_t> big(5000, 0xAB);
  ASSERT_EQ(sender.socket.sendTo(receiver.address, big.data(), 5000), 5000);
  const uint8_t small[] = {0xE0};
  ASSERT_EQ(sender.socket.sendTo(receiver.address, small, 1), 1);

  // Capacity 4097 against 5000 bytes sent: the other 903 are discarded, so the second receive
  // yields the one-byte datagram and not the rest of the first.
  std::vector<uint8_t> buffer(4097);
  int32_t length = 0;
  SocketAddress from;
  EXPECT_EQ(receiver.socket.receiveFrom(buffer.data(), 4097, length, from, 10000), UdpSocket::Receive::kTruncated);
  EXPECT_EQ(length, 4097);
  EXPECT_EQ(from, sender.address);
  EXPECT_EQ(receiver.socket.receiveFrom(buffer.data(), 4097, length, from, 10000), UdpSocket::Receive::kDatagram);
  EXPECT_EQ(length, 1);
}

TEST(UdpSocket, TimesOutWhenNothingArrives) {
  BoundSocket receiver;
  uint8_t buffer[4];
  int32_t length = 0;
  SocketAddress from;
  EXPECT_EQ(receiver.socket.receiveFrom(buffer, 4, length, from, 20), UdpSocket::Receive::kTimeout);
}

TEST(UdpSocket, InterruptWakesAReceiveOnAnotherThreadAndEveryLaterOne) {
  BoundSocket receiver;
  // Starts as a value the test does not expect, so a thread that never stores its result fails the
  // check.
  UdpSocket::Receive result = UdpSocket::Receive::kDatagram;
  Thread thread;
  ASSERT_TRUE(thread.start([&] {
    uint8_t buffer[4];
    int32_t length = 0;
    SocketAddress from;
    // Bounded, so that a lost wake fails the test instead of hanging it.
    result = receiver.socket.receiveFrom(buffer, 4, length, from, 20000);
  }));
  // May run before the thread has reached its receive; the interrupt has to hold in either order.
  receiver.socket.interrupt();
  thread.join();
  EXPECT_EQ(result, UdpSocket::Receive::kInterrupted);

  uint8_t buffer[4];
  int32_t length = 0;
  SocketAddress from;
  // The interrupt is still in force, so this returns at once in spite of having no time limit.
  EXPECT_EQ(receiver.socket.receiveFrom(buffer, 4, length, from, kWaitForever), UdpSocket::Receive::kInterrupted);
  receiver.socket.close();
  EXPECT_FALSE(receiver.socket.isOpen());
  // Once the socket is closed, the error takes precedence over the earlier interrupt.
  EXPECT_EQ(receiver.socket.receiveFrom(buffer, 4, length, from, 0), UdpSocket::Receive::kError);
  EXPECT_EQ(receiver.socket.sendTo(SocketAddress::loopback(9), buffer, 1), -1);
}

TEST(UdpSocket, ASecondBindOfABoundPortFails) {
  BoundSocket first;
  UdpSocket second;
  ASSERT_TRUE(second.open());
  EXPECT_FALSE(second.bind(first.address));
  // Address 0 covers all local interfaces, so it overlaps the loopback bind on this port.
  EXPECT_FALSE(second.bind(SocketAddress::ipv4(0, first.address.portNumber())));
}

TEST(UdpSocket, OpensOnceUntilClosedAndCanBeOpenedAgain) {
  UdpSocket socket;
  EXPECT_FALSE(socket.isOpen());
  ASSERT_TRUE(socket.open());
  EXPECT_FALSE(socket.open());
  socket.interrupt();
  socket.close();
  ASSERT_TRUE(socket.open());  // a new socket forgets the old interrupt
  EXPECT_TRUE(socket.enableBroadcast());
  ASSERT_TRUE(socket.bind(SocketAddress::loopback(0)));
  uint8_t buffer[4];
  int32_t length = 0;
  SocketAddress from;
  // An interrupt left over from before the close would give kInterrupted here.
  EXPECT_EQ(socket.receiveFrom(buffer, 4, length, from, 10), UdpSocket::Receive::kTimeout);
}

}  // namespace
}  // namespace quillora::os
