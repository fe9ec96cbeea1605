/*
 * Drives MdpServerProtocol without a socket or a thread: datagrams go in through handleDatagram,
 * and what comes out is caught by a port and by user objects. Callbacks of both write to one
 * shared log, which fixes their order among each other, while outgoing datagrams collect in a
 * separate list. Time comes from a clock set by hand, so the limits are tested to the millisecond.
 * Most checks take the log or the sent list and leave it empty, so that the next check sees only
 * what followed. The last two tests build their own protocol, because they need smaller caps on
 * pending peers than the fixture has.
 */
#include "platform/net/MdpServerProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetTestSupport.h"
#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {
namespace {

using testsupport::ManualClock;
using Datagram = std::pair<uint16_t, std::vector<uint8_t>>;  // (destination port, bytes)
using Datagrams = std::vector<Datagram>;

// Peers made here differ by port alone, so they count as one IPv4 address when room for pending
// peers is shared out.
os::SocketAddress peerAt(uint16_t port) { return os::SocketAddress::loopback(port); }

// A user object that records its callbacks into a shared log and may delete itself.
class User : public wMdpServerSocket {
 public:
  // The log is held by reference and must outlive the user.
  User(std::vector<std::string>& log, std::string name, bool deleteOnClose = false)
      : log_(log), name_(std::move(name)), deleteOnClose_(deleteOnClose) {}
  void onAccepted() override { log_.push_back(name_ + " accepted"); }
  void onClose(uint8_t reason, wMdpServerSocketContainer*) override {
    log_.push_back(name_ + " close " + std::to_string(reason) + (container() ? " (still listed)" : ""));
    // Has to stay the last statement, since no member may be touched after it. The protocol takes
    // a peer out of its table before it calls onClose, so no entry still points at the freed user.
    if (deleteOnClose_) delete this;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool deleteOnClose_;
};

// Stands in for the container. The two hooks let a test act from inside a callback, at which point
// the protocol holds its lock and further calls into it rely on that lock being re-entrant.
class RecordingPort : public MdpServerProtocol::Port {
 public:
  explicit RecordingPort(std::vector<std::string>& log) : log_(log) {}
  bool sendTo(const os::SocketAddress& to, const uint8_t* data, int32_t length) override {
    // The bytes are copied because the protocol builds each datagram in the same buffer and
    // overwrites it with the next one.
    sent.emplace_back(to.portNumber(), std::vector<uint8_t>(data, data + length));
    return true;
  }
  void deliverAccept(const os::SocketAddress& peer, const char* data, int32_t length) override {
    // Logged before the hook runs, so events the hook causes come after this line. The length is
    // passed on because the payload has no terminator; a bare connect gives length 0.
    log_.push_back("accept? " + std::to_string(peer.portNumber()) + " " + std::string(data, static_cast<size_t>(length)));
    if (onAccept) onAccept(peer);
  }
  void deliverReceive(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data, int32_t length,
                      uint8_t sequence) override {
    log_.push_back("data " + std::to_string(peer.portNumber()) + " #" + std::to_string(sequence) + " " +
                   std::string(data, static_cast<size_t>(length)));
    // reply() stores the address in the user when it registers it, so the user handed over must
    // carry the sender's address.
    EXPECT_EQ(user->peerAddress(), peer);
    if (onReceive) onReceive(peer, user);
  }
  Datagrams takeSent() { return std::exchange(sent, {}); }

  Datagrams sent;
  std::function<void(const os::SocketAddress&)> onAccept;
  std::function<void(const os::SocketAddress&, wMdpServerSocket*)> onReceive;

 private:
  std::vector<std::string>& log_;
};

class MdpServerProtocolTest : public ::testing::Test {
 protected:
  // Uses the default cap of 256 pending peers with no separate one per address, and a sweep
  // interval of 1000 ms. Without open() every operation would return 0 and datagrams would be
  // ignored.
  MdpServerProtocolTest() : port(log), protocol(port, nullptr, clock, 1000) { protocol.open(); }

  // Does more than deliver: handleDatagram ends with sweepIfDue, so once the clock has moved 1000
  // ms past the last sweep, this call may also close expired peers.
  void from(uint16_t peer, std::vector<uint8_t> bytes) {
    protocol.handleDatagram(peerAt(peer), bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // A peer registered by a reply to its connect.
  User* registered(uint16_t peer, const char* name) {
    // The protocol keeps a bare pointer to the user. Holding each one by unique_ptr keeps that
    // pointer valid when the vector grows.
    users.push_back(std::make_unique<User>(log, name));
    EXPECT_EQ(protocol.reply(peerAt(peer), users.back().get(), "R", 1), 1);
    return users.back().get();
  }
  std::vector<std::string> takeLog() { return std::exchange(log, {}); }

  // Declared first because the port and the users refer to it; the clock and the port likewise
  // come before the protocol that is built on them.
  std::vector<std::string> log;
  // open() and the first registrations therefore happen at 1000, the base for the times in the
  // tests below.
  ManualClock clock{1000};
  RecordingPort port;
  MdpServerProtocol protocol;
  std::vector<std::unique_ptr<User>> users;
};

TEST_F(MdpServerProtocolTest, AConnectFromAnUnknownAddressIsOfferedOnceItIsRegisteredNoMore) {
  from(5001, {0x80});
  EXPECT_EQ(takeLog(), std::vector<std::string>({"accept? 5001 "}));  // an empty hello: length 0
  from(5001, {0x80, 'h', 'i'});  // not answered: still unknown, so offered again
  EXPECT_EQ(takeLog(), std::vector<std::string>({"accept? 5001 hi"}));

  User* user = registered(5001, "u");
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0x81, 'R'}}}));
  EXPECT_EQ(user->peerAddress(), peerAt(5001));
  from(5001, {0x80, 'h', 'i'});  // registered: a repeated connect is ignored
  EXPECT_TRUE(takeLog().empty());
  EXPECT_TRUE(port.takeSent().empty());

  from(5002, {0x82, 'x'});  // unknown senders get nothing but connects through
  from(5002, {0xE0});
  from(5002, {0xF1});
  from(5002, {0x00});
  EXPECT_TRUE(takeLog().empty());
  EXPECT_TRUE(port.takeSent().empty());
}

// The counter is raised before delivery, so the first packet is #1. accept() sets it back to 0,
// and as an 8-bit value it goes from 255 to 0.
TEST_F(MdpServerProtocolTest, DataSequenceCountsFrom1AfterRegistrationAndAgainAfterAcceptAndWraps) {
  User* user = registered(5001, "u");
  from(5001, {0x82, 'a'});
  from(5001, {0x82, 'b'});
  EXPECT_EQ(takeLog(), std::vector<std::string>({"data 5001 #1 a", "data 5001 #2 b"}));
  EXPECT_EQ(protocol.accept(peerAt(5001)), 1);
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u accepted"}));
  for (int i = 0; i < 256; ++i) from(5001, {0x82});
  const std::vector<std::string> seen = takeLog();
  ASSERT_EQ(seen.size(), 256u);
  EXPECT_EQ(seen[0], "data 5001 #1 ");
  EXPECT_EQ(seen[254], "data 5001 #255 ");
  EXPECT_EQ(seen[255], "data 5001 #0 ");  // the 256th wraps
  (void)user;
}

TEST_F(MdpServerProtocolTest, AcceptTakesOnlyARegisteredPendingPeer) {
  EXPECT_EQ(protocol.accept(peerAt(5001)), 0);
  registered(5001, "u");
  // Discards the 0x81 reply of the registration, so that the next check sees the accept header
  // alone.
  port.takeSent();
  EXPECT_EQ(protocol.countPending(), 1);
  EXPECT_EQ(protocol.accept(peerAt(5001)), 1);
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0x8F}}}));
  EXPECT_EQ(protocol.countPending(), 0);
  EXPECT_EQ(protocol.accept(peerAt(5001)), 0);  // accepted already
  EXPECT_TRUE(port.takeSent().empty());
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u accepted"}));
}

TEST_F(MdpServerProtocolTest, CloseAnswersEveryAddressButReportsOnlyRegisteredPeers) {
  EXPECT_EQ(protocol.close(peerAt(5009), 2), 0);
  EXPECT_EQ(port.takeSent(), Datagrams({{5009, {0xF2}}}));
  EXPECT_TRUE(takeLog().empty());

  User* user = registered(5001, "u");
  port.takeSent();
  EXPECT_EQ(protocol.close(peerAt(5001), 2), 1);
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0xF2}}}));
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u close 2"}));  // already out of the table
  EXPECT_EQ(user->container(), nullptr);
  EXPECT_EQ(protocol.countPeers(), 0);
  // Only four bits of a reason fit the header; more must not turn it into another kind.
  EXPECT_EQ(protocol.close(peerAt(5009), 0x13), 0);
  // The low four bits of 0x13 are 3, hence 0xF3.
  EXPECT_EQ(port.takeSent(), Datagrams({{5009, {0xF3}}}));
}

TEST_F(MdpServerProtocolTest, KeepAlivesAreAnsweredAndAPeersCloseIsAnsweredWithReason0) {
  registered(5001, "u");
  port.takeSent();
  from(5001, {0xE0});
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0xE0}}}));
  // The peer's own reason, 7, goes no further: both the user's onClose and the answering datagram
  // carry 0.
  from(5001, {0xF7});
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0xF0}}}));
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u close 0"}));
  EXPECT_EQ(protocol.countPeers(), 0);
}

TEST_F(MdpServerProtocolTest, PendingPeersTimeOutFromRegistrationOrTheirLastData) {
  registered(5001, "quiet");    // registered at 1000
  registered(5002, "talking");  // sends data at 9000
  clock.set(9000);
  // A data packet renews both the time of last receipt and the time base, so this peer's 15 s
  // start again at 9000.
  from(5002, {0x82});
  port.takeSent();
  takeLog();
  clock.set(16000);  // 15,000 ms after 1000: not yet
  protocol.sweep();
  EXPECT_TRUE(takeLog().empty());
  // The limit must be exceeded, not just reached: 16001 - 1000 = 15001 ends the quiet peer, while
  // the other one has used only 7001 ms.
  clock.set(16001);
  protocol.sweep();
  EXPECT_EQ(takeLog(), std::vector<std::string>({"quiet close 2"}));
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0xF2}}}));
  clock.set(24001);  // 15,001 after the data packet at 9000
  protocol.sweep();
  EXPECT_EQ(takeLog(), std::vector<std::string>({"talking close 2"}));
}

TEST_F(MdpServerProtocolTest, AcceptedPeersLiveOnKeepAlivesUntilAReplyReArmsTheAcceptTimeOut) {
  registered(5001, "u");
  protocol.accept(peerAt(5001));
  takeLog();
  // Keep-alives renew the last receipt but not the time base, which stays at 1000. That does no
  // harm here, since acceptance switched the accept time-out off.
  for (uint32_t t = 2000; t <= 40000; t += 1000) {
    clock.set(t);
    from(5001, {0xE0});
    protocol.sweep();
  }
  EXPECT_TRUE(takeLog().empty());

  clock.set(41000);
  from(5001, {0x82, 'd'});  // its last data packet, then the owner replies
  // The peer stays accepted, but reply() sets its accept time-out to 15 s again, counted from the
  // data packet at 41000.
  EXPECT_EQ(protocol.reply(peerAt(5001), users.back().get(), "again", 5), 1);
  takeLog();
  for (uint32_t t = 42000; t <= 56000; t += 1000) {
    clock.set(t);
    from(5001, {0xE0});
  }
  EXPECT_TRUE(takeLog().empty());
  clock.set(56001);  // 15,001 ms after the data packet, keep-alives notwithstanding
  from(5001, {0xE0});
  // Needed here: the datagram at 56000 has already swept, so the one at 56001 comes only 1 ms
  // later and does not sweep by itself.
  protocol.sweep();
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u close 2"}));
}

TEST_F(MdpServerProtocolTest, AReplyAfterTheAcceptGoesOnlyToAcceptedPeersAndLeavesTheirTimeOutsAlone) {
  registered(5001, "u");
  registered(5002, "w");
  EXPECT_EQ(protocol.replyAccepted(peerAt(5002), "S=1", 3), 0);  // still pending
  EXPECT_EQ(protocol.replyAccepted(peerAt(5003), "S=1", 3), 0);  // unknown
  protocol.accept(peerAt(5001));
  port.takeSent();
  EXPECT_EQ(protocol.replyAccepted(peerAt(5001), "S=1", 3), 1);
  // The length is checked before null data would shorten it to 0, so 4097 is refused even with
  // nothing to copy.
  EXPECT_EQ(protocol.replyAccepted(peerAt(5001), nullptr, 4097), 0);
  const Datagrams sent = port.takeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].second, std::vector<uint8_t>({0x81, 'S', '=', '1'}));
  takeLog();
  for (uint32_t t = 2000; t <= 40000; t += 1000) {  // keep-alives keep it, no accept time-out
    clock.set(t);
    from(5001, {0xE0});
    protocol.sweep();
  }
  // The peer never accepted is still bound by its limits. At 16000 it has waited exactly 15000 ms
  // and stays; the step at 17000 closes it.
  EXPECT_EQ(takeLog(), std::vector<std::string>({"w close 2"}));
}

TEST_F(MdpServerProtocolTest, SilenceOver15SecondsEndsAnAcceptedPeer) {
  registered(5001, "u");
  protocol.accept(peerAt(5001));
  takeLog();
  // No keep-alives this time. With the accept time-out off, only the silence rule can end this
  // peer.
  clock.set(16000);
  protocol.sweep();
  EXPECT_TRUE(takeLog().empty());
  clock.set(16001);
  protocol.sweep();
  EXPECT_EQ(takeLog(), std::vector<std::string>({"u close 2"}));
}

// One chatty peer means no receive wait ever ends quietly; the dead must go anyway.
TEST_F(MdpServerProtocolTest, DeadPeersAreSweptOnTimeWhileAnotherKeepsSending) {
  registered(5001, "dead");
  registered(5002, "chatty");
  protocol.accept(peerAt(5001));
  protocol.accept(peerAt(5002));
  takeLog();
  // sweep() is never called directly. Datagrams come every 500 ms and every second one finds a
  // sweep due: at 16000 the dead peer has been silent for exactly 15000 ms and stays, at 16500 no
  // sweep is due, and at 17000 it goes.
  for (uint32_t t = 1500; t <= 17000; t += 500) {
    clock.set(t);
    from(5002, {0x82, 'x'});
  }
  std::vector<std::string> seen = takeLog();
  // Drops the lines that start with "data", the chatty peer's packets, leaving only closes.
  seen.erase(std::remove_if(seen.begin(), seen.end(), [](const std::string& s) { return s.rfind("data", 0) == 0; }),
             seen.end());
  EXPECT_EQ(seen, std::vector<std::string>({"dead close 2"}));
  EXPECT_EQ(protocol.countPeers(), 1);
}

TEST_F(MdpServerProtocolTest, CloseAllSendsAClose1ToEachPeerAndReportsEach) {
  registered(5001, "first");
  registered(5002, "second");
  protocol.accept(peerAt(5002));
  port.takeSent();
  takeLog();
  protocol.closeAll();
  // The latest registered goes first, whether accepted or pending.
  EXPECT_EQ(port.takeSent(), Datagrams({{5002, {0xF1}}, {5001, {0xF1}}}));
  EXPECT_EQ(takeLog(), std::vector<std::string>({"second close 1", "first close 1"}));
  // Closed: nothing more is handled or sent.
  from(5003, {0x80});
  EXPECT_EQ(protocol.reply(peerAt(5003), users.back().get(), nullptr, 0), 0);
  // While open, close() answers even unknown addresses; after closeAll it sends nothing.
  EXPECT_EQ(protocol.close(peerAt(5003), 2), 0);
  EXPECT_TRUE(takeLog().empty());
  EXPECT_TRUE(port.takeSent().empty());
}

TEST_F(MdpServerProtocolTest, RepliesBeyondOneDatagramAreRefusedBeforeAnythingIsRegistered) {
  User user(log, "u");
  std::vector<char> data(4097, 'r');
  EXPECT_EQ(protocol.reply(peerAt(5001), &user, data.data(), 4097), 0);
  EXPECT_EQ(protocol.reply(peerAt(5001), &user, data.data(), -1), 0);
  EXPECT_EQ(protocol.reply(peerAt(5001), nullptr, data.data(), 1), 0);
  EXPECT_EQ(protocol.countPeers(), 0);
  EXPECT_TRUE(port.takeSent().empty());
  EXPECT_EQ(protocol.reply(peerAt(5001), &user, nullptr, 7), 1);  // null data: the header alone
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0x81}}}));
  // The user is a local, while the fixture's protocol lives longer; closing takes it out of the
  // table before it is destroyed.
  protocol.closeAll();
}

// The owner's callbacks may close, reply and free user objects from inside the handling.
TEST_F(MdpServerProtocolTest, CallbacksMayCloseAndFreeTheirPeer) {
  port.onAccept = [&](const os::SocketAddress& peer) {
    // Nobody else keeps this user: its onClose frees it, so it is not put into the users list.
    protocol.reply(peer, new User(log, "self-deleting", true), "hi", 2);
  };
  // Accepts and closes the peer while its own data packet is still being handled, which removes
  // the very entry handleDatagram was working on.
  port.onReceive = [&](const os::SocketAddress& peer, wMdpServerSocket*) {
    protocol.accept(peer);
    protocol.close(peer, 2);
  };
  from(5001, {0x80});
  from(5001, {0x82});
  EXPECT_EQ(takeLog(), std::vector<std::string>({"accept? 5001 ", "data 5001 #1 ", "self-deleting accepted",
                                                 "self-deleting close 2"}));
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0x81, 'h', 'i'}}, {5001, {0x8F}}, {5001, {0xF2}}}));
  EXPECT_EQ(protocol.countPeers(), 0);
}

// Forged connects that the owner answers must not crowd out accepted peers or grow the
// table: past the cap the oldest pending peer of the same address goes first, and the
// drops are traced at most once a second.
TEST(MdpServerProtocolCap, TheOldestPendingPeerMakesRoomAndAcceptedPeersStay) {
  testsupport::TraceRecorder traces;
  std::vector<std::string> log;
  ManualClock clock{1000};
  RecordingPort port(log);
  // At most 3 pending peers in all. The cap per address is left at 0 and so takes the same value,
  // which is why the trace also names 3 for one address.
  MdpServerProtocol protocol(port, nullptr, clock, 1000, 3);
  protocol.open();
  std::vector<std::unique_ptr<User>> users;
  auto registerPeer = [&](uint16_t peer) {
    users.push_back(std::make_unique<User>(log, std::to_string(peer)));
    return protocol.reply(peerAt(peer), users.back().get(), "R", 1);
  };
  auto dropTraces = [&] {
    std::vector<std::string> found;
    for (const std::string& line : traces.lines()) {
      if (line.rfind("E MDP: ", 0) == 0) found.push_back(line);
    }
    return found;
  };

  // Registered before all others, so it would be the first to go if drops went by age alone;
  // acceptance takes it off the pending list.
  ASSERT_EQ(registerPeer(5000), 1);
  ASSERT_EQ(protocol.accept(peerAt(5000)), 1);
  for (uint16_t peer = 5001; peer <= 5003; ++peer) ASSERT_EQ(registerPeer(peer), 1);
  EXPECT_EQ(protocol.countPending(), 3);
  // An address already registered skips the making of room. It also keeps its place in the queue:
  // 5002 is still dropped before 5003 below.
  EXPECT_EQ(protocol.reply(peerAt(5002), users[2].get(), "again", 5), 1);  // registered: no drop
  port.takeSent();
  log.clear();

  ASSERT_EQ(registerPeer(5004), 1);
  EXPECT_EQ(log, std::vector<std::string>({"5001 close 2"}));
  EXPECT_EQ(port.takeSent(), Datagrams({{5001, {0xF2}}, {5004, {0x81, 'R'}}}));
  EXPECT_EQ(protocol.countPending(), 3);
  EXPECT_EQ(protocol.countPeers(), 4);
  // The first drop is traced at once, as there is no earlier trace to wait for.
  EXPECT_EQ(dropTraces(), std::vector<std::string>({"E MDP: 1 pending peers dropped, 0 new ones not taken: at most 3 "
                                                    "may wait for acceptance, 3 from one address"}));

  // Within the second: dropped in order, not traced; the next second traces the count.
  log.clear();
  for (uint16_t peer = 5005; peer <= 5007; ++peer) ASSERT_EQ(registerPeer(peer), 1);
  EXPECT_EQ(log, std::vector<std::string>({"5002 close 2", "5003 close 2", "5004 close 2"}));
  EXPECT_EQ(dropTraces().size(), 1u);
  clock.advance(1000);
  // Drops 5005. With the three untraced drops before it the count is 4, and exactly 1000 ms since
  // the last trace is enough for a new one.
  ASSERT_EQ(registerPeer(5008), 1);
  EXPECT_EQ(dropTraces().back(),
            "E MDP: 4 pending peers dropped, 0 new ones not taken: at most 3 may wait for acceptance, 3 from one address");

  // The accepted peer still has its session.
  log.clear();

  {
    const uint8_t data[2] = {0x82, 'd'};
    protocol.handleDatagram(peerAt(5000), data, 2);
  }
  EXPECT_EQ(log, std::vector<std::string>({"data 5000 #1 d"}));
  protocol.closeAll();
}

// Which waiting peer makes room for a new one when the table (4 places) is full or the
// new one's address (127.0.0.<host>) holds its share (3): never a peer that waits alone
// from its address, and never for an address that holds as many as the busiest one.
TEST(MdpServerProtocolCap, RoomIsMadeByTheNewPeersOwnAddressOrTheBusiestOneNeverByALoneWaiter) {
  struct Case {
    const char* what;
    std::vector<uint8_t> waiting;  // the hosts of the waiting peers, oldest first
    uint8_t newcomer;
    int dropped;  // index into waiting of the peer closed for the newcomer; -1: none
    bool registered;
  };
  // With the table full, another address gives way only if it holds at least two more than the
  // newcomer's. For {2, 3, 3, 4}, host 3 holds 2: newcomer 5 holds 0, and 2 >= 0 + 2, so the
  // oldest of host 3, index 1, goes. Newcomer 4 already holds 1, and 2 < 1 + 2, so it is refused.
  // A newcomer whose own address is among the busiest replaces its own oldest peer instead: in {2,
  // 3, 4, 5}, newcomer 3 pushes out index 1.
  const Case cases[] = {
      {"room left", {2, 3}, 4, -1, true},
      {"own address holds its share", {2, 3, 3, 3}, 3, 1, true},
      {"own address at its share with places left", {3, 3, 3}, 3, 0, true},
      {"full: the busiest holds two more", {2, 3, 3, 4}, 5, 1, true},
      {"full: ties go to the one waiting longest", {3, 2, 2, 3}, 5, 0, true},
      {"full: the busiest holds only one more", {2, 3, 3, 4}, 4, -1, false},
      {"full: everybody waits alone", {2, 3, 4, 5}, 6, -1, false},
      {"full: the newcomer's own address is the busiest", {2, 2, 3, 4}, 2, 0, true},
      {"full: the newcomer's address as busy as any", {2, 3, 4, 5}, 3, 1, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    ManualClock clock{1000};
    RecordingPort port(log);
    // 4 places in all, 3 for one address.
    MdpServerProtocol protocol(port, nullptr, clock, 1000, 4, 3);
    protocol.open();
    std::vector<std::unique_ptr<User>> users;
    auto address = [](uint8_t host, size_t i) {
      // The port encodes the index, so a peer's name in the log tells its place in the waiting
      // list; the newcomer uses index 99, port 6099.
      return os::SocketAddress::ipv4(0x7F000000u | host, static_cast<uint16_t>(6000 + i));
    };
    for (size_t i = 0; i < c.waiting.size(); ++i) {
      users.push_back(std::make_unique<User>(log, std::to_string(6000 + i)));
      // Each list fits both caps, so setting it up must neither drop nor refuse anybody.
      ASSERT_EQ(protocol.reply(address(c.waiting[i], i), users.back().get(), "R", 1), 1) << c.what;
    }
    log.clear();
    users.push_back(std::make_unique<User>(log, "new"));
    EXPECT_EQ(protocol.reply(address(c.newcomer, 99), users.back().get(), "R", 1), c.registered ? 1 : 0) << c.what;
    // A newcomer that finds no room is closed as one whose wait ran out.
    const std::string closed = c.dropped >= 0   ? std::to_string(6000 + c.dropped) + " close 2"
                               : !c.registered ? std::string("new close 2")
                                               : std::string();
    // One close at most: either a waiting peer goes or the newcomer is turned away, never both.
    EXPECT_EQ(log, closed.empty() ? std::vector<std::string>() : std::vector<std::string>{closed}) << c.what;
    // The refused newcomer is sent its close after its onClose has run, as the last datagram of
    // the call.
    if (!c.registered) EXPECT_EQ(port.sent.back(), Datagram(static_cast<uint16_t>(6099), {0xF2})) << c.what;
    // A swap leaves the count as it was, 4 + 1 - 1 = 4, and so does a refusal; with room left it
    // grows, 2 + 1 = 3.
    EXPECT_EQ(protocol.countPending(), static_cast<int>(c.waiting.size()) + (c.registered ? 1 : 0) -
                                           (c.dropped < 0 ? 0 : 1))
        << c.what;
    protocol.closeAll();
  }
}

}  // namespace
}  // namespace quillora::net
