/*
 * Drives the protocol without a socket or thread: a recording port takes the place of the network
 * and the owner, and a clock set by hand supplies the ticks, so a minute of silence costs nothing.
 * A test feeds datagrams or ended waits, then empties the records with takeSent and takeEvents and
 * compares them, which also catches anything sent or reported too much. The cases follow a session
 * from connect through reply and accept to its close, and add foreign senders, a close from inside
 * a callback, send limits and receive errors.
 */
#include "platform/net/MdpClientProtocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetTestSupport.h"

namespace quillora::net {
namespace {

using Next = MdpClientProtocol::Next;
using testsupport::ManualClock;

// Records what the protocol sends and reports, in order.
class RecordingPort : public MdpClientProtocol::Port {
 public:
  // Copies the bytes, since the protocol reuses its buffer for the next send, and records them
  // even when sendWorks makes the call fail.
  bool sendToServer(const uint8_t* data, int32_t length) override {
    sent.emplace_back(data, data + length);
    return sendWorks;
  }
  void wakeReceiver() override { ++wakes; }
  void deliverReply(const char* data, int32_t length) override {
    events.push_back("reply " + std::string(data, static_cast<size_t>(length)));
  }
  void deliverAccepted() override { events.push_back("accepted"); }
  void deliverAcceptedReply(const char* data, int32_t length) override {
    events.push_back("after accept " + std::string(data, static_cast<size_t>(length)));
  }
  void deliverClose(uint8_t reason) override {
    events.push_back("close " + std::to_string(reason));
    // Runs with both of the protocol's locks held, as a real owner's onClose would.
    if (onClose) onClose();
  }

  // Empties the record as it returns it, so the next comparison sees just what came after.
  std::vector<std::vector<uint8_t>> takeSent() { return std::exchange(sent, {}); }
  std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::string> events;
  bool sendWorks = true;
  int wakes = 0;
  std::function<void()> onClose;
};

using Datagrams = std::vector<std::vector<uint8_t>>;

class MdpClientProtocolTest : public ::testing::Test {
 protected:
  MdpClientProtocolTest() : protocol(port, clock, 1000) {}

  // Connected to the server at tick 1000, the receive thread started (state 1).
  void connect(const char* hello = nullptr, int32_t length = 0) {
    protocol.open(server);
    ASSERT_EQ(protocol.sendConnect(hello, length), 1);
    protocol.threadStarted();
    ASSERT_EQ(protocol.state(), MdpClientProtocol::kConnecting);
  }
  // Arrives at whatever tick the clock holds, so a test sets the clock first when the time
  // matters.
  Next fromServer(std::vector<uint8_t> bytes) {
    return protocol.handleDatagram(server, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // A wait that ended without a datagram at tick t.
  Next waitEndsAt(uint32_t t) {
    clock.set(t);
    return protocol.handleWaitEnded();
  }
  // Takes a connected session through reply and accept and drops the records of it, so that a test
  // starts from an accepted session with its one later reply still unused.
  void accepted() {
    fromServer({0x81, 'k'});
    fromServer({0x8F});
    port.takeSent();
    port.takeEvents();
  }

  const os::SocketAddress server = os::SocketAddress::loopback(4000);
  ManualClock clock{1000};
  RecordingPort port;
  // Declared behind port and clock, whose references it keeps: it is built after them and
  // destroyed before them.
  MdpClientProtocol protocol;
};

TEST_F(MdpClientProtocolTest, AnEmptyHelloIsOneByte0x80) {
  connect();
  EXPECT_EQ(port.takeSent(), Datagrams({{0x80}}));
  protocol.close(1);
  port.takeSent();
  const char hello[] = "NAME=pc";
  protocol.open(server);
  // 7 leaves out the array's terminating zero; the length decides, not the string's end.
  ASSERT_EQ(protocol.sendConnect(hello, 7), 1);
  EXPECT_EQ(port.takeSent(), Datagrams({{0x80, 'N', 'A', 'M', 'E', '=', 'p', 'c'}}));
}

TEST_F(MdpClientProtocolTest, RepliesArriveUntilTheAcceptAfterWhichOnlyClosesCount) {
  connect();
  EXPECT_EQ(fromServer({0x81, 'N', '=', '1'}), Next::kWait);
  EXPECT_EQ(protocol.state(), MdpClientProtocol::kConnected);
  EXPECT_EQ(fromServer({0x81}), Next::kWait);
  EXPECT_EQ(fromServer({0x8F}), Next::kWait);
  EXPECT_EQ(fromServer({0x81, 'x'}), Next::kWait);  // the one reply passed on after the accept
  EXPECT_EQ(fromServer({0x81, 'y'}), Next::kWait);  // ignored now
  EXPECT_EQ(fromServer({0x8F}), Next::kWait);       // so is a second accept
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"reply N=1", "reply ", "accepted", "after accept x"}));
  EXPECT_EQ(protocol.state(), MdpClientProtocol::kConnected);
  // Replies and the accept are not acknowledged, so the connect at the start is the one datagram
  // sent.
  EXPECT_TRUE(port.takeSent().size() == 1);  // the connect only
}

TEST_F(MdpClientProtocolTest, EachSessionPassesOnItsOwnReplyAfterTheAcceptButNotAfterAClose) {
  connect();
  accepted();
  fromServer({0x81, 'a'});
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"after accept a"}));
  protocol.close(1);
  fromServer({0x81, 'b'});  // closed: nothing more
  port.takeEvents();

  protocol.reset();
  // open() clears the accepted and reply-passed marks of the first session; if they stayed set,
  // the replies of this one would be ignored.
  connect();
  accepted();
  fromServer({0x81});  // an empty one counts as the one
  fromServer({0x81, 'c'});
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"after accept "}));
}

TEST_F(MdpClientProtocolTest, KeepAlivesStartOnlyAfterTheFirstReply) {
  connect();
  port.takeSent();
  // The last wait ends at 11000, exactly 10,000 ms after the connect, the longest silence that
  // keeps the session open.
  for (uint32_t t = 2000; t <= 11000; t += 1000) waitEndsAt(t);  // connecting: silent
  EXPECT_TRUE(port.takeSent().empty());

  fromServer({0x81});  // at 11000
  EXPECT_EQ(waitEndsAt(12000), Next::kWait);  // exactly 1000 ms: not yet
  EXPECT_TRUE(port.takeSent().empty());
  EXPECT_EQ(waitEndsAt(12001), Next::kWait);
  EXPECT_EQ(port.takeSent(), Datagrams({{0xE0}}));
  // Sending a keep-alive does not count as hearing from the server, so the silence is now 1500 ms
  // and another goes out.
  EXPECT_EQ(waitEndsAt(12500), Next::kWait);  // each ended wait while silent
  EXPECT_EQ(port.takeSent(), Datagrams({{0xE0}}));
}

TEST_F(MdpClientProtocolTest, EachStageTimesOutAfterItsSilence) {
  struct Case {
    const char* what;
    int stage;  // 0 connecting, 1 replied, 2 accepted
    uint32_t silentMs;
    bool closes;
    Datagrams sent;
  };
  // The pairs sit on both sides of each limit. When replied, the limit is tested before the
  // keep-alive, so 0xF2 goes out alone; when accepted, the keep-alive comes first, so both appear.
  const Case cases[] = {
      {"connecting, 10,000 ms", 0, 10000, false, {}},
      {"connecting, 10,001 ms", 0, 10001, true, {{0xF2}}},
      {"replied, 60,000 ms", 1, 60000, false, {{0xE0}}},
      {"replied, 60,001 ms", 1, 60001, true, {{0xF2}}},
      {"accepted, 15,000 ms", 2, 15000, false, {{0xE0}}},
      {"accepted, 15,001 ms", 2, 15001, true, {{0xE0}, {0xF2}}},
  };
  for (const Case& c : cases) {
    RecordingPort p;
    ManualClock k(5000);
    MdpClientProtocol client(p, k, 1000);
    client.open(server);
    client.threadStarted();
    if (c.stage >= 1) client.handleDatagram(server, std::vector<uint8_t>{0x81}.data(), 1);
    if (c.stage >= 2) client.handleDatagram(server, std::vector<uint8_t>{0x8F}.data(), 1);
    p.takeSent();
    p.takeEvents();
    // The whole silence is seen by a single check, hence at most one keep-alive a case.
    k.advance(c.silentMs);
    EXPECT_EQ(client.handleWaitEnded(), c.closes ? Next::kEnd : Next::kWait) << c.what;
    EXPECT_EQ(p.takeSent(), c.sent) << c.what;
    EXPECT_EQ(p.takeEvents(), c.closes ? std::vector<std::string>{"close 2"} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(client.state(), c.closes ? MdpClientProtocol::kClosed : c.stage ? MdpClientProtocol::kConnected
                                                                              : MdpClientProtocol::kConnecting)
        << c.what;
    EXPECT_EQ(p.wakes, c.closes ? 1 : 0) << c.what;
  }
}

TEST_F(MdpClientProtocolTest, AServerCloseIsReportedWithItsReasonBeforeAcceptanceAndAs0After) {
  struct Case {
    const char* what;
    int stage;  // 0 connecting, 1 replied, 2 accepted
    uint8_t header;
    std::string reported;
  };
  const Case cases[] = {
      {"0xF3 while connecting", 0, 0xF3, "close 3"},
      {"0xF3 after a reply", 1, 0xF3, "close 3"},
      {"0xF3 after acceptance", 2, 0xF3, "close 0"},
      {"0xF2 while connecting", 0, 0xF2, "close 2"},
      {"0xFF after a reply", 1, 0xFF, "close 15"},
      {"0xF1 after acceptance", 2, 0xF1, "close 0"},
  };
  for (const Case& c : cases) {
    RecordingPort p;
    MdpClientProtocol client(p, clock, 1000);
    client.open(server);
    client.threadStarted();
    if (c.stage >= 1) client.handleDatagram(server, std::vector<uint8_t>{0x81}.data(), 1);
    if (c.stage >= 2) client.handleDatagram(server, std::vector<uint8_t>{0x8F}.data(), 1);
    p.takeSent();
    p.takeEvents();
    // The datagram is the header alone, which carries the reason: 0xF3 is reported as 3 and 0xFF
    // as 15.
    EXPECT_EQ(client.handleDatagram(server, &c.header, 1), Next::kEnd) << c.what;
    EXPECT_EQ(p.takeEvents(), std::vector<std::string>{c.reported}) << c.what;
    EXPECT_EQ(p.takeSent(), Datagrams({{0xF0}})) << c.what;  // the answer is always 0xF0
    EXPECT_EQ(client.state(), MdpClientProtocol::kClosed) << c.what;
    EXPECT_EQ(client.close(1), 0) << c.what;  // closed already
  }
}

TEST_F(MdpClientProtocolTest, AThirdAddressReachesNeitherTheCallbacksNorTheLiveness) {
  connect();
  const os::SocketAddress stranger = os::SocketAddress::loopback(4001);
  const uint8_t reply[] = {0x81, 'x'};
  const uint8_t accept[] = {0x8F};
  const uint8_t close[] = {0xF1};
  // Had the stranger counted as life at 9000, the silence at 11001 would be 2001 ms and the
  // session would stay open.
  clock.set(9000);
  protocol.handleDatagram(stranger, reply, 2);
  protocol.handleDatagram(stranger, accept, 1);
  protocol.handleDatagram(stranger, close, 1);
  EXPECT_TRUE(port.takeEvents().empty());
  EXPECT_EQ(protocol.state(), MdpClientProtocol::kConnecting);
  EXPECT_EQ(waitEndsAt(11001), Next::kEnd);  // 10,001 ms after the connect
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"close 2"}));
}

// A stranger's steady stream means no receive wait ever ends quietly; the time-outs
// and keep-alives must run anyway.
TEST_F(MdpClientProtocolTest, TimeOutsRunWhileAStrangerKeepsSending) {
  connect();
  fromServer({0x81});
  fromServer({0x8F});
  port.takeSent();
  port.takeEvents();
  const os::SocketAddress stranger = os::SocketAddress::loopback(4001);
  const uint8_t noise[] = {0xE0};
  Next next = Next::kWait;
  // Steps of 500 ms make a check due at every second datagram: 2000, 3000 and so on. The silence
  // at 2000 is exactly 1000 ms, so the first keep-alive goes out at 3000; at 16000 it is exactly
  // 15,000 ms, so the close comes at 17000 and ends the loop.
  for (uint32_t t = 1500; t <= 20000 && next == Next::kWait; t += 500) {
    clock.set(t);
    next = protocol.handleDatagram(stranger, noise, 1);
  }
  EXPECT_EQ(next, Next::kEnd);
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"close 2"}));
  const Datagrams sent = port.takeSent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent.front(), std::vector<uint8_t>({0xE0}));
  EXPECT_EQ(sent.back(), std::vector<uint8_t>({0xF2}));
}

TEST_F(MdpClientProtocolTest, CloseReportsOnlyAnOpenedSessionAndSendsItsReason) {
  protocol.open(server);  // the thread has not started: state 0
  // Returns 1 and sends the close, though the idle state keeps it from being reported.
  EXPECT_EQ(protocol.close(1), 1);
  EXPECT_TRUE(port.takeEvents().empty());
  EXPECT_EQ(port.takeSent(), Datagrams({{0xF1}}));
  EXPECT_EQ(protocol.close(1), 0);
  EXPECT_TRUE(port.takeSent().empty());

  connect();
  port.takeSent();
  EXPECT_EQ(protocol.close(1), 1);
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"close 1"}));
  EXPECT_EQ(port.takeSent(), Datagrams({{0xF1}}));
  EXPECT_EQ(protocol.state(), MdpClientProtocol::kClosed);
  EXPECT_EQ(protocol.send("x", 1), 0);
  protocol.reset();
  EXPECT_EQ(protocol.state(), MdpClientProtocol::kIdle);
}

TEST_F(MdpClientProtocolTest, ACloseFromTheOwnersOnCloseReportsNothingMore) {
  connect();
  // Stays -1 if onClose is not run, so the 0 below proves that the inner close was called and
  // found the session closed.
  int nested = -1;
  port.onClose = [&] { nested = protocol.close(1); };
  fromServer({0xF4});
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(port.takeEvents(), std::vector<std::string>({"close 4"}));
  // 0xF0 answers the server's 0xF4; a 0xF1 from the inner close would show here.
  EXPECT_EQ(port.takeSent(), Datagrams({{0x80}, {0xF0}}));
}

TEST_F(MdpClientProtocolTest, QuietCloseSendsTheCloseWithoutReportingIt) {
  connect();
  fromServer({0x81});
  port.takeEvents();
  port.takeSent();
  protocol.closeQuietly(1);
  EXPECT_TRUE(port.takeEvents().empty());
  EXPECT_EQ(port.takeSent(), Datagrams({{0xF1}}));
  // The reply still passes the address check but meets a closed session, which tells the receive
  // thread to end.
  EXPECT_EQ(fromServer({0x81, 'x'}), Next::kEnd);  // nothing reaches the owner any more
  EXPECT_TRUE(port.takeEvents().empty());
}

TEST_F(MdpClientProtocolTest, SendRefusesLengthsBeyondOneDatagramAndNeverSendsStaleBytes) {
  connect();
  port.takeSent();
  std::vector<char> data(4097, 'd');
  EXPECT_EQ(protocol.send(data.data(), 4097), 0);
  EXPECT_EQ(protocol.send(data.data(), -1), 0);
  EXPECT_TRUE(port.takeSent().empty());
  EXPECT_EQ(protocol.send(data.data(), 4096), 1);
  EXPECT_EQ(port.takeSent().at(0).size(), 4097u);
  // Null data sends the header alone, whatever length says; not what the buffer held.
  EXPECT_EQ(protocol.send(nullptr, 5), 1);
  EXPECT_EQ(port.takeSent(), Datagrams({{0x82}}));
  EXPECT_EQ(protocol.sendConnect(data.data(), 4097), 0);
  // The length is fine here, so the 0 comes from the port reporting that the datagram did not go
  // out.
  port.sendWorks = false;
  EXPECT_EQ(protocol.send("x", 1), 0);
}

TEST_F(MdpClientProtocolTest, AReceiveErrorWhileConnectingMovesOnWithoutAnAccept) {
  connect();
  EXPECT_EQ(protocol.handleReceiveError(), Next::kWait);
  // The error set the reply-passed mark along with the accepted one, so even the first reply is
  // dropped.
  fromServer({0x81, 'r'});  // the accepted loop ignores replies
  EXPECT_TRUE(port.takeEvents().empty());
  EXPECT_EQ(protocol.handleReceiveError(), Next::kEnd);
}

}  // namespace
}  // namespace quillora::net
