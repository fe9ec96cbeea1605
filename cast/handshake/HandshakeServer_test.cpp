// The server's rules over the real MDP server, with bare sockets as clients on
// 127.0.0.x, a clock set by hand and a scripted key source.
#include "cast/handshake/HandshakeServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cast/handshake/HandshakeText.h"
#include "cast/handshake/SessionToken.h"
#include "platform/net/MdpTestSupport.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::cast {
namespace {

using net::testsupport::boundLoopbackSourcesKept;
using net::testsupport::EventLog;
using net::testsupport::ManualClock;
using net::testsupport::PeerSocket;
using net::testsupport::TraceRecorder;
using Bytes_ = std::vector<uint8_t>;

constexpr uint32_t kQuietMs = 300;  // how long "no answer" is waited for

// Counts up from a start byte: each key differs from the last.
class CountingSource : public KeySource {
 public:
  // The counter runs on from call to call: a call for 8 bytes takes 10 to 17 and the next one 18
  // to 25. It wraps after 255.
  bool fill(uint8_t* out, size_t count) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < count; ++i) out[i] = next_++;
    return true;
  }

 private:
  std::mutex mutex_;
  // The test that lowers the key's case relies on those letters: a key of digits alone would stay
  // the same and be accepted.
  uint8_t next_ = 10;  // the first key is all letters
};

// What the window would be posted, kept in order; any thread.
class RecordingListener : public HandshakeServer::Listener {
 public:
  // Runs on the receive thread while the test reads from its own, hence the lock. An empty key
  // leaves lastKey_ alone, so key() still returns the retired key once nobody waits, and tests can
  // compare the next key with it.
  void keyWindowChanged(bool waiting, std::string key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!key.empty()) lastKey_ = key;
    if (!key.empty() && (keys_.empty() || keys_.back() != key)) keys_.push_back(key);
    waiting_ = waiting;
    if (waiting) ++shown_;
  }
  // Tests wait for these exact texts, so a change of wording here has to be made there too.
  void userConnected(std::string name) override { log.add("connected " + name); }
  void userRefused(std::string name) override { log.add("refused " + name); }
  void peerAccepted(const os::SocketAddress& peer, std::string session) override {
    log.add("session " + std::to_string(peer.portNumber()) + " " + session);
  }
  void peerLeft(const os::SocketAddress& peer) override { log.add("left " + std::to_string(peer.portNumber())); }

  std::string key() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastKey_;
  }
  std::vector<std::string> keys() {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_;
  }
  bool waiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }
  int shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

  EventLog log;

 private:
  std::mutex mutex_;
  std::string lastKey_;
  std::vector<std::string> keys_;
  bool waiting_ = false;
  int shown_ = 0;  // reports that a peer waits for its key
};

// One datagram: the kind byte, then the text with no terminator. Clients send 0x80 for a hello,
// 0x82 for data and 0xF0 to leave. The server answers 0x81 with a text, 0x8F for an accept, and
// 0xF2 or 0xF3 for a close, where the low digit is the reason.
Bytes_ packet(uint8_t kind, const std::string& text = std::string()) {
  Bytes_ b{kind};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}
Bytes_ keyPacket(const std::string& key) { return packet(0x82, "CONNECTION_KEY=" + key); }
// A timeout (empty) and a bare kind byte both give an empty text, so a missing reply shows up as a
// failed comparison.
std::string textOf(const Bytes_& d) { return d.size() > 1 ? std::string(d.begin() + 1, d.end()) : std::string(); }

class HandshakeServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(1); }

  // SetUp has already started a server with security on; a test that wants another setting calls
  // this again. The old server is destroyed before the new one is made, but the key source, the
  // listener's records and the clock carry over.
  void start(int32_t security) {
    server.reset();
    HandshakeServer::Settings s;
    s.mdp = net::testsupport::quickSettings(&clock);
    s.name = "Board";
    s.security = security;
    s.keys = &keys;
    s.listener = &listener;
    server = std::make_unique<HandshakeServer>(s);
    ASSERT_EQ(server->start(), 1);
    ASSERT_TRUE(server->localAddress(address));
  }

  // A client says hello and takes the first reply.
  Bytes_ hello(PeerSocket& client, const std::string& name = "pc") {
    client.send(address, packet(0x80, "NAME=" + name));
    return client.receive();
  }
  // Returns the next datagram waiting at the client, which is the answer to these bytes only if
  // earlier replies have been read. Empty means that nothing came within waitMs.
  Bytes_ send(PeerSocket& client, const Bytes_& bytes, uint32_t waitMs = net::testsupport::kPatienceMs) {
    client.send(address, bytes);
    return client.receive(nullptr, waitMs);
  }

  // The server holds pointers to the clock, the key source and the listener. Members are destroyed
  // in reverse order, so it must stay declared after them.
  ManualClock clock{5000};
  CountingSource keys;
  RecordingListener listener;
  std::unique_ptr<HandshakeServer> server;
  os::SocketAddress address;
};

TEST_F(HandshakeServerTest, ARightKeyAtTheSecondTryIsAccepted) {
  PeerSocket client;
  EXPECT_EQ(textOf(hello(client, "J\xC3\xBCrgen")), "NAME=Board\nCONNECTION_KEY=TRUE\nTIMEOUT=14");
  const std::string key = listener.key();
  ASSERT_EQ(key.size(), kKeyLength);
  EXPECT_TRUE(listener.waiting());
  EXPECT_EQ(textOf(send(client, keyPacket("WRONG"))), "CONNECTION_KEY=TRUE\nTIMEOUT=14");
  EXPECT_EQ(send(client, keyPacket(key)), Bytes_{0x8F});
  ASSERT_TRUE(listener.log.waitFor("connected J\xC3\xBCrgen"));
  // Reported just after the accept went out.
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return !listener.waiting(); }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(server->countAccepted(), 1);
}

TEST_F(HandshakeServerTest, AnAcceptedClientIsSentItsSessionTokenWhichTheOwnerHearsUntilTheClientLeaves) {
  PeerSocket client;
  hello(client);
  ASSERT_EQ(send(client, keyPacket(listener.key())), Bytes_{0x8F});
  // The accept is a datagram of its own; the token follows in a second one and has to be read
  // separately.
  const Bytes_ after = client.receive();
  const std::optional<std::string> token =
      readSessionReply(reinterpret_cast<const char*>(after.data()) + 1, static_cast<int32_t>(after.size()) - 1);
  ASSERT_EQ(after.at(0), 0x81);
  ASSERT_TRUE(token.has_value());
  const std::string port = std::to_string(client.address().portNumber());
  ASSERT_TRUE(listener.log.waitFor("session " + port + " " + *token));
  // A second client gets a token of its own.
  PeerSocket other;
  hello(other);
  ASSERT_EQ(send(other, keyPacket(listener.key())), Bytes_{0x8F});
  const Bytes_ otherAfter = other.receive();
  EXPECT_NE(textOf(otherAfter), textOf(after));

  send(client, packet(0xF0), kQuietMs);
  ASSERT_TRUE(listener.log.waitFor("left " + port));
  EXPECT_EQ(listener.log.count("left " + std::to_string(other.address().portNumber())), 0);
}

TEST_F(HandshakeServerTest, ThreeWrongOrMissingKeysCloseWithReason2AndTheRefusalShows) {
  PeerSocket client;
  hello(client, "first");
  std::string lower = listener.key();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(send(client, keyPacket(lower)).at(0), 0x81);  // the comparison is exact
  EXPECT_EQ(send(client, packet(0x82)).at(0), 0x81);      // no key at all is wrong too
  // The two asks above used tries one and two; the third wrong key reaches kTries and closes the
  // peer.
  EXPECT_EQ(send(client, keyPacket("X")), Bytes_{0xF2});
  ASSERT_TRUE(listener.log.waitFor("refused first"));
  EXPECT_EQ(server->countPending(), 0);
}

TEST_F(HandshakeServerTest, ASecondRefusalWithinTenSecondsShowsNothing) {
  if (!boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  // Two addresses are needed: a fourth wrong key from the same address is met with 0xF3, so a
  // second client there would not get its three tries.
  for (uint32_t host : {0x7F000007u, 0x7F000008u}) {
    PeerSocket client(host);
    hello(client, std::to_string(host & 0xFF));
    for (int i = 0; i < 2; ++i) send(client, keyPacket("X"));
    EXPECT_EQ(send(client, keyPacket("X")), Bytes_{0xF2});
    // Puts the second refusal 9999 ms after the first, 1 ms short of the 10 s limit.
    clock.advance(9999);
  }
  ASSERT_TRUE(listener.log.waitFor("refused 7"));
  EXPECT_EQ(listener.log.count("refused 8"), 0);
}

TEST_F(HandshakeServerTest, WithoutSecurityTheFirstDataPacketIsAcceptedEmptyOrNot) {
  start(0);
  for (const Bytes_& data : {packet(0x82), packet(0x82, "CONNECTION_KEY=whatever"), packet(0x82, "x=y")}) {
    PeerSocket client;
    EXPECT_EQ(textOf(hello(client)), "NAME=Board\nCONNECTION_KEY=FALSE");
    EXPECT_EQ(listener.shown(), 0);  // no key box: there is nothing to type
    EXPECT_EQ(send(client, data), Bytes_{0x8F});
  }
  EXPECT_EQ(server->countAccepted(), 3);
}

TEST_F(HandshakeServerTest, AnUnreadablePayloadGetsNoAnswerAndCostsNoTry) {
  PeerSocket client;
  hello(client);
  const std::string key = listener.key();
  // The explicit length 3 keeps the NUL and the B in the string. Two junk packets, two wrong keys
  // and then the right one only work if junk is free: had each cost a try, the first X would have
  // been the third and closed the client.
  for (const Bytes_& junk : {packet(0x82, "\xFF\xFE"), packet(0x82, std::string("A\0B", 3))}) {
    EXPECT_TRUE(send(client, junk, kQuietMs).empty());
  }
  EXPECT_EQ(send(client, keyPacket("X")).at(0), 0x81);
  EXPECT_EQ(send(client, keyPacket("X")).at(0), 0x81);
  EXPECT_EQ(send(client, keyPacket(key)), Bytes_{0x8F});
}

TEST_F(HandshakeServerTest, AnUnreadableHelloIsNotRecorded) {
  PeerSocket client;
  EXPECT_TRUE(send(client, packet(0x80, "NAME=\xC0\xAF"), kQuietMs).empty());
  EXPECT_EQ(server->countPending(), 0);
}

TEST_F(HandshakeServerTest, WaitingClientsShareAKeyUntilTheFirstIsAcceptedThenTheOthersNeedANewOne) {
  PeerSocket a;
  PeerSocket b;
  hello(a, "a");
  const std::string first = listener.key();
  hello(b, "b");
  EXPECT_EQ(listener.key(), first);                        // shared while both wait
  EXPECT_EQ(send(b, keyPacket("X")).at(0), 0x81);          // b's first wrong key
  EXPECT_EQ(send(a, keyPacket(first)), Bytes_{0x8F});
  // This ask must be read here, or the next send would return it in place of its own answer. The
  // tally for b is X, then the used key, then the right one: had the re-ask cost a try, the used
  // key would have been the third and closed b.
  EXPECT_EQ(textOf(b.receive()), "CONNECTION_KEY=TRUE\nTIMEOUT=14");  // asked again, unprompted
  const std::string second = listener.key();
  EXPECT_NE(second, first);
  EXPECT_TRUE(listener.waiting());
  EXPECT_EQ(send(b, keyPacket(first)).at(0), 0x81);  // the used key is worth nothing: wrong #2
  EXPECT_EQ(send(b, keyPacket(second)), Bytes_{0x8F});  // the re-ask cost no try

  // Nobody waits: the next client gets a key of its own.
  PeerSocket c;
  hello(c, "c");
  EXPECT_NE(listener.key(), second);
  EXPECT_NE(listener.key(), first);
}

TEST_F(HandshakeServerTest, ALeavingLastWaiterRetiresTheKey) {
  PeerSocket a;
  hello(a);
  const std::string first = listener.key();
  a.send(address, {0xF0});  // a closes
  // The close is handled on the receive thread. Waiting for its report makes sure that b does not
  // join a key that a still shares.
  quillora::testsupport::awaitTrue([&] { return !listener.waiting(); }, std::chrono::milliseconds(5000));
  PeerSocket b;
  hello(b);
  EXPECT_NE(listener.key(), first);
}

TEST_F(HandshakeServerTest, ThirtyWrongKeysRetireAKey) {
  if (!boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  // The watcher keeps one peer waiting throughout. Without it the key would be retired as soon as
  // the first guesser was closed, and the count of 30 would not be tested.
  PeerSocket watcher(0x7F000002u);
  hello(watcher, "watcher");
  const std::string first = listener.key();
  // Ten addresses, three wrong keys each: within every address's allowance.
  for (uint32_t i = 0; i < 10; ++i) {
    PeerSocket guesser(0x7F000010u + i);
    hello(guesser);
    EXPECT_EQ(send(guesser, keyPacket("X")).at(0), 0x81);
    EXPECT_EQ(send(guesser, keyPacket("X")).at(0), 0x81);
    EXPECT_EQ(send(guesser, keyPacket("X")), Bytes_{0xF2});
    // After i = 8 the key has taken 27 wrong answers and must still stand. The last guesser brings
    // it to 30, so the key is not compared in that round.
    if (i < 9) {
      EXPECT_EQ(listener.key(), first) << i;
    }
  }
  EXPECT_EQ(textOf(watcher.receive()), "CONNECTION_KEY=TRUE\nTIMEOUT=14");
  EXPECT_NE(listener.key(), first);
  EXPECT_EQ(send(watcher, keyPacket(first)).at(0), 0x81);
  EXPECT_EQ(send(watcher, keyPacket(listener.key())), Bytes_{0x8F});
}

TEST_F(HandshakeServerTest, AnAddressGuessingTooOftenIsTurnedAwayForAMinuteThenTwo) {
  if (!boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  const uint32_t guesser = 0x7F000005u;
  // Uses up the address's allowance and sets off the back-off: p1 spends three wrong keys and is
  // closed for its own tries (0xF2), then the fourth, from p2, is turned away with 0xF3 although
  // it is p2's first. Run twice, to see the wait double.
  auto burst = [&] {
    PeerSocket p1(guesser);
    hello(p1);
    send(p1, keyPacket("X"));
    send(p1, keyPacket("X"));
    EXPECT_EQ(send(p1, keyPacket("X")), Bytes_{0xF2});
    PeerSocket p2(guesser);  // a new port is no new allowance
    PeerSocket waiting(guesser);
    hello(p2);
    hello(waiting);
    EXPECT_EQ(send(p2, keyPacket("X")), Bytes_{0xF3});
    EXPECT_EQ(waiting.receive(), Bytes_{0xF3});  // the address's other waiter goes too
  };
  burst();
  PeerSocket other(0x7F000006u);
  EXPECT_EQ(hello(other).at(0), 0x81);  // other addresses are not touched
  PeerSocket p3(guesser);
  EXPECT_EQ(hello(p3), Bytes_{0xF3});  // at once, no reply, no key
  // The limits are checked to the millisecond: refused at 59999, admitted at 60000, and after the
  // second burst refused at 119999 and admitted at 120000. The refused hellos of p3 and p4 in
  // between must not lengthen the wait.
  clock.advance(59999);
  PeerSocket p4(guesser);
  EXPECT_EQ(hello(p4), Bytes_{0xF3});
  clock.advance(1);
  burst();
  clock.advance(119999);
  PeerSocket p5(guesser);
  EXPECT_EQ(hello(p5), Bytes_{0xF3});
  clock.advance(1);
  PeerSocket p6(guesser);
  EXPECT_EQ(hello(p6).at(0), 0x81);
}

TEST_F(HandshakeServerTest, WaitingPeersAreBoundedInAllAndPerAddress) {
  if (!boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  std::vector<std::unique_ptr<PeerSocket>> peers;
  for (int i = 0; i < 4; ++i) {
    peers.push_back(std::make_unique<PeerSocket>(0x7F000020u));
    EXPECT_EQ(hello(*peers.back()).at(0), 0x81);
  }
  PeerSocket fifth(0x7F000020u);
  EXPECT_EQ(hello(fifth), Bytes_{0xF3});
  // Twelve addresses with one peer each, on top of the four above, fill the 16 places without
  // touching the limit per address.
  for (uint32_t i = 0; i < 12; ++i) {
    peers.push_back(std::make_unique<PeerSocket>(0x7F000030u + i));
    EXPECT_EQ(hello(*peers.back()).at(0), 0x81);
  }
  EXPECT_EQ(server->countPending(), 16);
  // A new address gets in although all places are taken, because 0x7F000020 holds four peers
  // against its none. The peer pushed out comes from there, not from an address with a single
  // waiter.
  PeerSocket seventeenth(0x7F000040u);
  EXPECT_EQ(hello(seventeenth).at(0), 0x81);
  EXPECT_EQ(peers.front()->receive(), Bytes_{0xF2});  // the oldest waiter made room
  EXPECT_EQ(server->countPending(), 16);
}

// A teacher takes 3 s to type the key while four addresses fill every other place with
// four waiting peers each, and keep leaving and saying hello again, 20 times a second:
// they push out only each other, and the teacher's key still gets it in.
TEST_F(HandshakeServerTest, AFewAddressesSayingHelloOverAndOverNeverPushOutAClientTypingItsKey) {
  if (!boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  PeerSocket teacher(0x7F000009u);
  ASSERT_EQ(hello(teacher, "teacher").at(0), 0x81);
  const std::string key = listener.key();
  struct Waiting {
    uint32_t host;
    std::unique_ptr<PeerSocket> socket;
  };
  std::vector<Waiting> crowd;
  // Four addresses with four peers each make 16, and the teacher is the 17th, so the last hello
  // already has to push someone out. That is why just any answer is asked for here, not 0x81.
  for (uint32_t host = 0x7F000050u; host < 0x7F000054u; ++host) {
    for (int i = 0; i < HandshakeServer::kMaxWaitingPerAddress; ++i) {
      crowd.push_back(Waiting{host, std::make_unique<PeerSocket>(host)});
      EXPECT_FALSE(hello(*crowd.back().socket, "crowd").empty());
    }
  }
  // 60 rounds of 50 ms are the 3 s of typing, well inside the 14 s a client is given. The index
  // walks round the 16 places, and the new socket keeps the old one's host so that no address
  // gains a peer.
  for (size_t i = 0; i < 60; ++i) {
    clock.advance(50);
    Waiting& next = crowd[i % crowd.size()];
    next.socket->send(address, {0xF0});
    next.socket = std::make_unique<PeerSocket>(next.host);
    EXPECT_FALSE(hello(*next.socket, "crowd").empty()) << i;
  }
  EXPECT_LE(server->countPending(), HandshakeServer::kMaxWaiting);
  EXPECT_TRUE(teacher.receive(nullptr, kQuietMs).empty()) << "the teacher was closed while typing";
  // The key read at the start still holds: the teacher waited all along and nobody sent a wrong
  // key or was accepted.
  EXPECT_EQ(send(teacher, keyPacket(key)), Bytes_{0x8F});
  EXPECT_TRUE(listener.log.waitFor("connected teacher"));
}

TEST_F(HandshakeServerTest, AtMostSixteenClientsAreAccepted) {
  // Without a key one data packet is enough for an accept, so the 16 places fill quickly.
  start(0);
  std::vector<std::unique_ptr<PeerSocket>> peers;
  for (int i = 0; i < HandshakeServer::kMaxAccepted; ++i) {
    peers.push_back(std::make_unique<PeerSocket>());
    hello(*peers.back());
    ASSERT_EQ(send(*peers.back(), packet(0x82)), Bytes_{0x8F}) << i;
  }
  PeerSocket one_more;
  EXPECT_EQ(hello(one_more), Bytes_{0xF3});
  peers.front()->send(address, {0xF0});  // one leaves: a place is free again
  quillora::testsupport::awaitTrue([&] { return server->countAccepted() == 15; }, std::chrono::milliseconds(5000));
  PeerSocket late;
  EXPECT_EQ(hello(late).at(0), 0x81);
}

TEST_F(HandshakeServerTest, TheKeyIsNeverTraced) {
  TraceRecorder traces;
  PeerSocket a;
  PeerSocket b;
  hello(a);
  hello(b);
  const std::string first = listener.key();
  send(b, keyPacket("X"));
  send(a, keyPacket(first));
  // Takes the ask that follows the acceptance of a. By then the second key is current; read
  // earlier, key() could still return the first and the second would go unchecked.
  b.receive();
  const std::string second = listener.key();
  send(b, keyPacket(second));
  // Stopped before the lines are read, so that what is traced while stopping is checked as well.
  server->stop();
  const std::vector<std::string> lines = traces.lines();
  EXPECT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(first), std::string::npos) << line;
    EXPECT_EQ(line.find(second), std::string::npos) << line;
  }
}

// The key reaches the UI side only as a copy inside what is posted; a UI thread that
// reads it while the receive thread makes new keys and the owner renames the server
// shares no text with them (ThreadSanitizer watches this).
TEST_F(HandshakeServerTest, KeysReachTheUiThreadAsCopies) {
  class PostingListener : public HandshakeServer::Listener {
   public:
    void keyWindowChanged(bool, std::string key) override {
      std::lock_guard<std::mutex> lock(mutex);
      posted.push_back(std::move(key));
    }
    void userConnected(std::string) override {}
    void userRefused(std::string) override {}
    std::mutex mutex;
    std::deque<std::string> posted;
  } posting;
  server.reset();
  HandshakeServer::Settings s;
  s.mdp = net::testsupport::quickSettings(&clock);
  s.name = "Board";
  s.keys = &keys;
  s.listener = &posting;
  server = std::make_unique<HandshakeServer>(s);
  ASSERT_EQ(server->start(), 1);
  ASSERT_TRUE(server->localAddress(address));

  std::atomic<bool> done{false};
  std::atomic<long> seen{0};
  // Plays the window's thread: it moves one key out under the lock and reads it after letting go,
  // so any text still shared with the server would be touched by two threads at once. Empty keys
  // are passed over like an empty queue.
  std::thread ui([&] {
    while (!done.load()) {
      std::string key;
      {
        std::lock_guard<std::mutex> lock(posting.mutex);
        if (!posting.posted.empty()) {
          key = std::move(posting.posted.front());
          posting.posted.pop_front();
        }
      }
      if (key.empty()) {
        std::this_thread::yield();
        continue;
      }
      seen += static_cast<long>(key.size());
    }
  });
  std::thread renamer([&] {
    for (int i = 0; i < 200 && !done.load(); ++i) server->setName(i % 2 ? "Board" : "Front board");
  });
  // Each round makes a fresh key: the client is the sole waiter, and its leaving retires the key
  // before the next hello.
  for (int i = 0; i < 20; ++i) {
    PeerSocket client;
    hello(client);
    send(client, keyPacket("X"));
    client.send(address, {0xF0});
    clock.advance(61000);  // one wrong key a minute stays within the address's allowance
  }
  // Must come before the joins, since the reading thread loops until it is set.
  done = true;
  ui.join();
  renamer.join();
  // The listener is a local of this test while the server belongs to the fixture and outlives it,
  // so the server has to stop calling it before the test returns.
  server->stop();
  EXPECT_GT(seen.load(), 0);
}

}  // namespace
}  // namespace quillora::cast
