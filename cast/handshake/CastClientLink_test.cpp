// The client's session against the real handshake server on loopback: what reaches the
// UI thread, in which order and with which session number. The "UI thread" here is a
// thread of the test that takes the events while the server acts (also under TSan).
#include "cast/handshake/CastClientLink.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "cast/handshake/ClientHandshake.h"
#include "cast/handshake/HandshakeServer.h"
#include "os/AwaitTestSupport.h"
#include "platform/net/MdpTestSupport.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::cast {
namespace {

using net::testsupport::ManualClock;

// Byte 10 picks kKeyAlphabet[10 % 32], which is 'C', so the tests know the key beforehand. The
// server draws its session token from the same source, so fill has to serve any count.
class FixedSource : public KeySource {
 public:
  bool fill(uint8_t* out, size_t count) override {
    for (size_t i = 0; i < count; ++i) out[i] = 10;  // every key is "CCCCCCCC"
    return true;
  }
};

// Ignores what the server reports. The server calls its listener with its state lock held, so an
// override that waited for a thread needing that lock would hang.
class NoListener : public HandshakeServer::Listener {
  void keyWindowChanged(bool, std::string) override {}
  void userConnected(std::string) override {}
  void userRefused(std::string) override {}
};

// The events as the UI thread would take them, in order.
class EventQueue : public CastClientLink::Poster {
 public:
  // Runs under the link's send lock, so it only queues and signals; waiting here would hold up the
  // session.
  void post(std::unique_ptr<ClientEvent> event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // Takes ownership of the oldest event, waiting for one if need be. After kPatienceMs without any
  // it gives null, so a missing event fails the test instead of hanging it.
  std::unique_ptr<ClientEvent> next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::milliseconds(net::testsupport::kPatienceMs),
                           [&] { return !events_.empty(); })) {
      return nullptr;
    }
    std::unique_ptr<ClientEvent> e = std::move(events_.front());
    events_.pop_front();
    return e;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<ClientEvent>> events_;
};

// Folds an event into one line, so that a test compares kind, session number and payload at once.
// An absent name shows as "-", and the token only by its length, since its value must never be
// traced.
std::string describe(const ClientEvent* e) {
  if (!e) return "nothing";
  switch (e->kind) {
    case ClientEvent::Kind::kReply:
      return "reply " + std::to_string(e->session) + (e->keyNeeded ? " key " : " no-key ") +
             std::to_string(e->countdownSeconds) + " " + e->serverName.value_or("-");
    case ClientEvent::Kind::kAccepted:
      return "accepted " + std::to_string(e->session);
    case ClientEvent::Kind::kSession:
      return "session " + std::to_string(e->session) + " " + std::to_string(e->sessionToken.size());
    case ClientEvent::Kind::kClosed:
      return "closed " + std::to_string(e->session) + " " + std::to_string(e->reason);
  }
  return "?";
}

class CastClientLinkTest : public ::testing::Test {
 protected:
  // Security 0 lets clients in without a key, any other value demands one. Only the port of the
  // server's local address is kept and joined to loopback, where the client connects.
  void start(int32_t security) {
    HandshakeServer::Settings s;
    s.mdp = net::testsupport::quickSettings(&serverClock);
    s.name = "Room A";
    s.security = security;
    s.keys = &keys;
    s.listener = &listener;
    server = std::make_unique<HandshakeServer>(s);
    ASSERT_EQ(server->start(), 1);
    ASSERT_TRUE(server->localAddress(address));
    address = os::SocketAddress::loopback(address.portNumber());
  }
  // The address under which the server knows this client, needed to close it from the server's
  // side. Call it after open, when the link's socket has its port.
  os::SocketAddress clientAddress() {
    os::SocketAddress own;
    EXPECT_TRUE(link.localAddress(own));
    return os::SocketAddress::loopback(own.portNumber());
  }
  std::string next() {
    std::unique_ptr<ClientEvent> e = events.next();
    return describe(e.get());
  }

  // Members are destroyed in reverse order: the link goes before the queue it posts to, and the
  // server before the clock, keys and listener it was given. With two clocks a test can time out
  // the client without moving the server's time.
  ManualClock serverClock{5000};
  ManualClock clientClock{5000};
  FixedSource keys;
  NoListener listener;
  std::unique_ptr<HandshakeServer> server;
  os::SocketAddress address;
  EventQueue events;
  CastClientLink link{events, net::testsupport::quickSettings(&clientClock)};
};

TEST_F(CastClientLinkTest, AKeyDemandAWrongKeyTheRightKeyAndTheServersClose) {
  start(1);
  ASSERT_EQ(link.open(address, "NAME=Pupil"), 1);
  EXPECT_EQ(next(), "reply 1 key 14 Room A");
  // Length 20 is the 15 characters of "CONNECTION_KEY=" and the 5 of "WRONG", without the
  // terminator.
  ASSERT_EQ(link.send(keyPacket(os::utf8ToUtf16("wrong")).c_str(), 20), 1);
  EXPECT_EQ(next(), "reply 1 key 14 -");  // asked again, without a name
  const std::string right = keyPacket(os::utf8ToUtf16(" cccc-cccc "));
  ASSERT_EQ(link.send(right.data(), static_cast<int>(right.size())), 1);
  EXPECT_EQ(next(), "accepted 1");
  EXPECT_EQ(next(), "session 1 32");  // the server's token, right behind the accept
  const os::SocketAddress me = clientAddress();
  EXPECT_EQ(server->close(&me, 1), 1);
  EXPECT_EQ(next(), "closed 1 0");
}

// The test sends nothing after open: the link's own answer to the no-key reply brings the accept.
// Stopping on the client's side is reported as reason 1, the server's close in the test above as
// 0.
TEST_F(CastClientLinkTest, ANoKeyReplyIsAnsweredOnTheReceiveThreadAndAccepted) {
  start(0);
  ASSERT_EQ(link.open(address, clientHello(os::utf8ToUtf16("Pupil"))), 1);
  EXPECT_EQ(next(), "reply 1 no-key 10 Room A");
  EXPECT_EQ(next(), "accepted 1");
  EXPECT_EQ(next(), "session 1 32");
  link.stop();
  EXPECT_EQ(next(), "closed 1 1");
}

TEST_F(CastClientLinkTest, EachSessionHasItsNumberAndANewOneEndsTheOld) {
  start(1);
  ASSERT_EQ(link.open(address, "NAME=a"), 1);
  EXPECT_EQ(next(), "reply 1 key 14 Room A");
  ASSERT_EQ(link.open(address, "NAME=b"), 1);
  // The old session's close comes ahead of the new session's reply and still carries number 1,
  // which lets the UI thread tell it from events of session 2.
  EXPECT_EQ(next(), "closed 1 1");
  EXPECT_EQ(next(), "reply 2 key 14 Room A");
}

TEST_F(CastClientLinkTest, AServerThatRefusesOrIsSilentEndsTheAttempt) {
  start(1);
  ASSERT_EQ(link.open(address, "NAME=a"), 1);
  EXPECT_EQ(next(), "reply 1 key 14 Room A");
  for (int i = 0; i < 3; ++i) link.send("CONNECTION_KEY=X", 16);
  std::string e;
  // Wrong keys before the last are answered by asking again, so replies are skipped. A timeout
  // gives "nothing", which ends the loop too.
  do {
    e = next();
  } while (e.rfind("reply", 0) == 0);
  EXPECT_EQ(e, "closed 1 2");  // three wrong keys: the server's reason 2
  // Nobody answers on this port: the connect times out on the client's clock.
  net::testsupport::PeerSocket silent;
  ASSERT_EQ(link.open(os::SocketAddress::loopback(silent.address().portNumber()), "NAME=a"), 1);
  EXPECT_FALSE(silent.receive().empty());  // the connect arrived
  // Each check moves the client's clock on by 1000, until the unanswered connect gives up.
  quillora::testsupport::awaitTrue([&] {
    clientClock.advance(1000);
    return link.state() == CastClientLink::kClosed;
  });
  EXPECT_EQ(next(), "closed 2 2");
}

// The server ends the session while the UI thread keeps taking events and reading what
// they carry: the name and the countdown travel inside the events only.
TEST_F(CastClientLinkTest, TheServersCloseWhileTheUiThreadWorksHandsOverWithoutRaces) {
  start(0);
  std::string name;
  int accepted = 0;
  int closed = 0;
  std::thread ui([&] {
    while (closed < 5) {
      std::unique_ptr<ClientEvent> e = events.next();
      if (!e) return;
      if (e->kind == ClientEvent::Kind::kReply && e->serverName) name = *e->serverName;
      if (e->kind == ClientEvent::Kind::kAccepted) ++accepted;
      if (e->kind == ClientEvent::Kind::kClosed) ++closed;
    }
  });
  for (int round = 0; round < 5; ++round) {
    server->setName("Room " + std::to_string(round));
    ASSERT_EQ(link.open(address, "NAME=Pupil"), 1);
    // The close must not overtake the accept, or a round could pass without an accepted event and
    // the total would miss 5.
    ASSERT_TRUE(quillora::testsupport::awaitTrue([&] { return server->countAccepted() == 1; }));
    const os::SocketAddress me = clientAddress();
    server->close(&me, 1);
    quillora::testsupport::awaitTrue([&] { return link.state() == CastClientLink::kClosed; });
  }
  // Only the ui thread writes name and the counters, and they have no lock, so they are read after
  // the join.
  ui.join();
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(closed, 5);
  EXPECT_EQ(name, "Room 4");
}

}  // namespace
}  // namespace quillora::cast
