#include "platform/net/wDiscovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/net/DiscoveryPacket.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::net {
namespace {

using testsupport::kPatienceMs;
using testsupport::LoopbackAdapters;
using testsupport::PeerSocket;

constexpr uint32_t kLoopback = 0x7F000001u;

// What the listener heard, in order: '?', '.' or '@' with the announcement's fields.
struct Heard {
  char kind;
  os::SocketAddress from;
  std::vector<uint8_t> payload;
  os::Utf16String name;
};

class RecordingListener : public wDiscovery::IDiscovery {
 public:
  void onDiscovery(wDiscovery*, const void* payload, const os::SocketAddress* from) override {
    Heard h{'?', {}, {}, {}};
    if (from) {
      h.from = *from;
      h.kind = '.';
    } else {
      EXPECT_EQ(payload, nullptr) << "an announcement always comes with its sender";
    }
    if (payload) {
      h.kind = '@';
      DiscoveryPacket::Announcement a;
      EXPECT_TRUE(DiscoveryPacket::readAnnouncement(static_cast<const uint8_t*>(payload), wDiscovery::kBodyCapacity, a));
      h.payload.assign(a.payload, a.payload + a.payloadLength);
      h.name = DiscoveryPacket::nameOf(a);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.push_back(h);
    changed_.notify_all();
  }

  // Waits (bounded) until n events were heard; all of them.
  std::vector<Heard> waitFor(size_t n, uint32_t patienceMs = kPatienceMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(patienceMs), [&] { return heard_.size() >= n; });
    return heard_;
  }
  std::vector<Heard> heard() {
    std::lock_guard<std::mutex> lock(mutex_);
    return heard_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Heard> heard_;
};

std::string kinds(const std::vector<Heard>& heard) {
  std::string s;
  for (const Heard& h : heard) s += h.kind;
  return s;
}

std::vector<uint8_t> tagged(std::vector<uint8_t> rest, const char* tag = DiscoveryPacket::kTag) {
  std::vector<uint8_t> out(tag, tag + 20);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::vector<uint8_t> bytesOf(const Bytes& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

os::Utf16String u16(const char* ascii) {
  os::Utf16String s;
  for (; *ascii; ++ascii) s.push_back(static_cast<os::Utf16Char>(*ascii));
  return s;
}

// A listener on a port the system picks, whose adapter is 127.0.0.1 itself, so that
// its own query comes back to it first; a second adapter without a gateway is 127.0.0.2.
// Its clock moves by hand, past the query period once its own query was heard.
class ListeningTest : public ::testing::Test {
 protected:
  ListeningTest()
      : adapters({LoopbackAdapters::unicast(kLoopback), {kLoopback + 1, 0xFFFFFFFFu, true, false}}),
        listening(settings(0)) {}

  void SetUp() override {
    ASSERT_EQ(listening.start(&listener), 1);
    ASSERT_NE(listening.port(), 0);
    ASSERT_EQ(kinds(listener.waitFor(1)), "?");  // its own query
    clock.advance(wDiscovery::kQueryEveryMs);
  }
  wDiscovery::Settings settings(uint16_t port) {
    wDiscovery::Settings s;
    s.port = port;
    s.adapters = &adapters;
    s.clock = &clock;
    return s;
  }
  size_t countLines(const std::string& line) const {
    const std::vector<std::string> lines = traces.lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  os::SocketAddress listeningAddress() const { return os::SocketAddress::loopback(listening.port()); }

  testsupport::TraceRecorder traces;
  testsupport::ManualClock clock;
  LoopbackAdapters adapters;
  RecordingListener listener;
  wDiscovery listening;
};

TEST_F(ListeningTest, HearsQueryAnnouncementAndByeOfASendingPeer) {
  wDiscovery sender(settings(listening.port()));
  ASSERT_EQ(sender.start(nullptr), 1);
  const uint8_t payload[6] = {1, 0, 0, 0, 0, 0};
  EXPECT_EQ(sender.query(), 1);
  EXPECT_EQ(sender.announce(L"Board \u00C4", 6, payload), 1);
  EXPECT_EQ(sender.announce(nullptr, 0, nullptr), 1);

  const std::vector<Heard> heard = listener.waitFor(4);
  ASSERT_EQ(kinds(heard), "??@.");
  EXPECT_EQ(heard[2].payload, std::vector<uint8_t>(payload, payload + 6));
  os::Utf16String name = u16("Board ");
  name.push_back(static_cast<os::Utf16Char>(0xC4));
  EXPECT_EQ(heard[2].name, name);
  EXPECT_EQ(heard[2].from.family, os::SocketAddress::kFamilyInet);
  EXPECT_EQ(heard[2].from.hostAddress(), kLoopback);
  EXPECT_NE(heard[2].from.portNumber(), listening.port());  // the sender's own port
  EXPECT_EQ(heard[3].from, heard[2].from);

  const std::vector<std::string> lines = traces.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "I Discovery: received ?"), 1);  // the second within the second
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "I Discovery: received @"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "I Discovery: received ."), 1);
}

TEST_F(ListeningTest, TakesOnlyDatagramsOfOurTagAndSizeAndSurvivesTheRest) {
  std::vector<uint8_t> longest = tagged({'@', 2, 0, 7, 7});
  longest.resize(DiscoveryPacket::kMaxLength - 2, 'n');
  longest.push_back(0);
  longest.push_back(0);
  std::vector<uint8_t> tooLong = longest;
  tooLong.push_back(0);
  std::vector<uint8_t> farTooLong(12000, 'x');

  struct Case {
    const char* what;
    std::vector<uint8_t> datagram;
    std::string heard;  // kinds the listener gets for it
  };
  const Case cases[] = {
      {"21 bytes", tagged({'?'}), ""},
      {"10,240 bytes", tooLong, ""},
      {"12,000 bytes", farTooLong, ""},
      {"10,239 bytes", longest, "@"},
      {"capital tag", tagged({'?', 0}, "QUILLORA:LANCAST:V1/"), "?"},
      {"another tag", tagged({'?', 0}, "quillora:lancast:v9/"), ""},
      {"unlisted kind", tagged({'!', 0}), ""},
      {"length past the end", tagged({'@', 9, 0, 1, 2}), ""},
      {"name without terminator", tagged({'@', 0, 0, 'a', 0, 'b', 0}), ""},
  };
  PeerSocket peer;
  std::string expected = "?";
  for (const Case& c : cases) {
    peer.send(listeningAddress(), c.datagram);
    expected += c.heard;
  }
  // Datagrams on loopback keep their order: once this bye is heard, so is everything before.
  peer.send(listeningAddress(), tagged({'.', 0}));
  expected += '.';
  const std::vector<Heard> heard = listener.waitFor(expected.size());
  EXPECT_EQ(kinds(heard), expected);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[1].payload, std::vector<uint8_t>({7, 7}));
  EXPECT_EQ(heard[1].name.size(), (longest.size() - 25 - 2) / 2);

  const std::vector<std::string> lines = traces.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "I Discovery: received !"), 1);  // traced, not passed on
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("E Discovery: announcement dropped", 0) == 0; }),
            1);  // the second one within the second is held back
}

// A flood of equal datagrams writes one line a second, the next one counting the rest.
// Byes past the first of a period are traced but not passed on; a query, heard once per
// period, marks when the receive thread has handled everything sent before it.
TEST_F(ListeningTest, RepeatedTraceLinesAreCoalescedAndCounted) {
  PeerSocket peer;
  for (int i = 0; i < 5; ++i) peer.send(listeningAddress(), tagged({'.', 0}));
  peer.send(listeningAddress(), tagged({'?', 0}));
  ASSERT_EQ(kinds(listener.waitFor(3)), "?.?");
  EXPECT_EQ(countLines("I Discovery: received ."), 1u);
  clock.advance(999);
  peer.send(listeningAddress(), tagged({'.', 0}));
  ASSERT_EQ(kinds(listener.waitFor(4)), "?.?.");
  clock.advance(1);  // a second after the line written
  peer.send(listeningAddress(), tagged({'.', 0}));
  peer.send(listeningAddress(), tagged({'?', 0}));
  ASSERT_EQ(kinds(listener.waitFor(5)), "?.?.?");
  EXPECT_EQ(countLines("I Discovery: received ."), 1u);
  EXPECT_EQ(countLines("I Discovery: received . (5 more held back)"), 1u);
}

// The listener, and the host behind it, act on every announcement and bye they get: one
// sender flooding them reaches the listener once per period with each, as a query does.
TEST_F(ListeningTest, AnnouncementsAndByesReachTheListenerOncePerPeriodPerSenderAddress) {
  PeerSocket peer;
  const std::vector<uint8_t> announcement = bytesOf(DiscoveryPacket::announcement(u16("flood"), 0, nullptr));
  const std::vector<uint8_t> bye = tagged({'.', 0});
  // Floods one period's worth, then marks its end with a query (heard once per period),
  // sent until one is heard: the flood may have filled the socket's buffer.
  const auto floodThenMark = [&](size_t heardAfter) {
    for (int i = 0; i < 2000; ++i) {
      peer.send(listeningAddress(), announcement);
      peer.send(listeningAddress(), bye);
    }
    for (uint32_t waited = 0; listener.heard().size() < heardAfter && waited < kPatienceMs; waited += 500) {
      peer.send(listeningAddress(), tagged({'?', 0}));
      listener.waitFor(heardAfter, 500);
    }
  };
  floodThenMark(4);
  std::vector<Heard> heard = listener.heard();
  ASSERT_EQ(kinds(heard), "?@.?");
  EXPECT_EQ(heard[1].name, u16("flood"));

  // A period later: one of each again. A marker of the first round sent again while the
  // receive thread was behind may be the period's query, ahead of the second flood.
  clock.advance(wDiscovery::kAnnounceEveryMs);
  floodThenMark(7);
  std::string second = kinds(listener.heard()).substr(4);
  std::sort(second.begin(), second.end());
  EXPECT_EQ(second, ".?@");

  const std::vector<std::string> lines = traces.lines();
  const auto starting = [&](const char* start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(starting("I Discovery: announcement of "), 1);  // the rest within the second held back
  EXPECT_EQ(starting("I Discovery: bye of "), 0);           // the same line
}

// Each query makes the listener answer with an announcement: once per 100 ms per sender.
TEST_F(ListeningTest, QueriesReachTheListenerOncePerPeriodPerSenderAddress) {
  if (!testsupport::boundLoopbackSourcesKept()) GTEST_SKIP() << "senders bound to 127.0.0.x arrive from another address";
  PeerSocket first(kLoopback);
  PeerSocket second(kLoopback + 1);
  PeerSocket marker(kLoopback);
  for (int i = 0; i < 3; ++i) first.send(listeningAddress(), tagged({'?', 0}));
  for (int i = 0; i < 2; ++i) second.send(listeningAddress(), tagged({'?', 0}));
  marker.send(listeningAddress(), tagged({'.', 0}));
  ASSERT_EQ(kinds(listener.waitFor(4)), "???.");  // its own, then one of each sender
  EXPECT_EQ(kinds(listener.heard()), "???.");

  clock.advance(wDiscovery::kQueryEveryMs - 1);
  first.send(listeningAddress(), tagged({'?', 0}));
  second.send(listeningAddress(), tagged({'.', 0}));  // the marker's own byes pass once a period
  ASSERT_EQ(kinds(listener.waitFor(5)), "???..");
  clock.advance(1);
  first.send(listeningAddress(), tagged({'?', 0}));
  EXPECT_EQ(kinds(listener.waitFor(6)), "???..?");
}

TEST_F(ListeningTest, SendersOutsideTheAdaptersSubnetsAreNotHeard) {
  if (!testsupport::boundLoopbackSourcesKept()) GTEST_SKIP() << "senders bound to 127.0.0.x arrive from another address";
  PeerSocket outside(kLoopback + 2);  // 127.0.0.3: on neither adapter's subnet
  PeerSocket inside(kLoopback + 1);
  outside.send(listeningAddress(), tagged({'?', 0}));
  outside.send(listeningAddress(), tagged({'.', 0}));
  inside.send(listeningAddress(), tagged({'.', 0}));
  const std::vector<Heard> heard = listener.waitFor(2);
  ASSERT_EQ(kinds(heard), "?.");
  EXPECT_EQ(heard[1].from, inside.address());
  EXPECT_EQ(countLines("E Discovery: dropped: the sender 7F000003 is on none of the adapters' subnets"), 1u);
}

// A listener that throws ends the receive thread: the owner hears of it, the discovery
// no longer counts as started, and it can be started again.
TEST_F(ListeningTest, AThrowingListenerEndsListeningAndIsTold) {
  class Throwing : public RecordingListener {
   public:
    void onDiscovery(wDiscovery* discovery, const void* payload, const os::SocketAddress* from) override {
      RecordingListener::onDiscovery(discovery, payload, from);
      if (from) throw std::runtime_error("listener failed");
    }
    void onDiscoveryEnded(wDiscovery* discovery) override {
      EXPECT_FALSE(discovery->isStarted());
      ++ended;
    }
    std::atomic<int> ended{0};
  } throwing;
  listening.stop();
  ASSERT_EQ(listening.start(&throwing), 1);
  ASSERT_EQ(kinds(throwing.waitFor(1)), "?");
  PeerSocket peer;
  peer.send(listeningAddress(), tagged({'.', 0}));
  ASSERT_TRUE(quillora::testsupport::awaitTrue([&] { return throwing.ended.load() == 1; }));
  EXPECT_FALSE(listening.isStarted());
  EXPECT_EQ(countLines("E Discovery: no longer listening: listener failed"), 1u);
  peer.send(listeningAddress(), tagged({'.', 0}));  // nobody listens: not heard

  clock.advance(wDiscovery::kQueryEveryMs);
  ASSERT_EQ(listening.start(&listener), 1);  // stops what was left, then starts afresh
  EXPECT_TRUE(listening.isStarted());
  EXPECT_EQ(kinds(listener.waitFor(2)), "??");  // its own query, twice started
  EXPECT_EQ(kinds(throwing.heard()), "?.");
  EXPECT_EQ(throwing.ended.load(), 1);
}

TEST_F(ListeningTest, ASecondListenerOnThePortFailsAtBindAndTheFirstListensOn) {
  RecordingListener second;
  wDiscovery other(settings(listening.port()));
  EXPECT_EQ(other.start(&second), 0);
  EXPECT_FALSE(other.isStarted());
  EXPECT_EQ(listening.start(&second), 0);  // started already

  PeerSocket peer;
  peer.send(listeningAddress(), tagged({'?', 0}));
  EXPECT_EQ(kinds(listener.waitFor(2)), "??");
  EXPECT_TRUE(second.heard().empty());
}

TEST(wDiscovery, ASecondListenerOnPort2123FailsAtBind) {
  LoopbackAdapters none;  // readable and empty: nothing is ever sent
  wDiscovery::Settings s;
  s.adapters = &none;
  ASSERT_EQ(s.port, 2123);
  RecordingListener first;
  RecordingListener second;
  wDiscovery one(s);
  wDiscovery two(s);
  if (!one.start(&first)) GTEST_SKIP() << "another program holds UDP port 2123";
  EXPECT_EQ(two.start(&second), 0);
  EXPECT_EQ(one.port(), 2123);
}

TEST(wDiscovery, StopSendsOneByePerTargetAndAReplacedAnnouncementNone) {
  PeerSocket receiver;  // bound to every local address: hears both targets
  LoopbackAdapters two({LoopbackAdapters::unicast(kLoopback), LoopbackAdapters::unicast(kLoopback + 1)});
  wDiscovery::Settings s;
  s.port = receiver.address().portNumber();
  s.adapters = &two;
  wDiscovery sender(s);
  ASSERT_EQ(sender.start(nullptr), 1);
  EXPECT_EQ(sender.targetCount(), 2);

  const std::vector<uint8_t> first = bytesOf(DiscoveryPacket::announcement(u16("first"), 0, nullptr));
  const std::vector<uint8_t> second = bytesOf(DiscoveryPacket::announcement(u16("second"), 0, nullptr));
  ASSERT_EQ(sender.announce(L"first", 0, nullptr), 1);
  ASSERT_EQ(sender.announce(L"second", 0, nullptr), 1);
  sender.stop();
  EXPECT_FALSE(sender.isStarted());

  const std::vector<uint8_t> bye = tagged({'.', 0});
  const std::vector<std::vector<uint8_t>> expected = {first, first, second, second, bye, bye};
  for (const auto& want : expected) EXPECT_EQ(receiver.receive(), want);
  EXPECT_TRUE(receiver.receive(nullptr, 200).empty());  // nothing more: no bye for "first"
  EXPECT_EQ(bye.size(), 22u);
}

TEST(wDiscovery, AnnounceRefusesWhatNoReceiverTakesAndKeepsTheStoredOne) {
  PeerSocket receiver;
  LoopbackAdapters one({LoopbackAdapters::unicast(kLoopback)});
  wDiscovery::Settings s;
  s.port = receiver.address().portNumber();
  s.adapters = &one;
  wDiscovery sender(s);
  EXPECT_EQ(sender.announce(L"early", 0, nullptr), 0);  // not started
  EXPECT_EQ(sender.query(), 0);
  ASSERT_EQ(sender.start(nullptr), 1);
  EXPECT_EQ(sender.start(nullptr), 0);
  EXPECT_EQ(sender.reannounce(), 0);  // nothing stored
  EXPECT_EQ(sender.announce(nullptr, 0, nullptr), 1);  // nothing to withdraw: nothing sent

  const uint8_t payload[2] = {5, 6};
  std::vector<uint8_t> huge(DiscoveryPacket::kMaxLength, 1);
  ASSERT_EQ(sender.announce(L"kept", 2, payload), 1);
  const std::vector<uint8_t> kept = receiver.receive();
  EXPECT_EQ(kept, bytesOf(DiscoveryPacket::announcement(u16("kept"), 2, payload)));
  EXPECT_EQ(sender.announce(L"n", -1, payload), 0);
  EXPECT_EQ(sender.announce(L"n", -32768, payload), 0);
  EXPECT_EQ(sender.announce(L"n", 3, nullptr), 0);
  EXPECT_EQ(sender.announce(L"n", 32767, huge.data()), 0);  // 32,767 payload bytes: never heard
  EXPECT_EQ(sender.reannounce(), 1);
  EXPECT_EQ(receiver.receive(), kept);
}

TEST(wDiscovery, AnUnreadableAdapterListIsNotReportedAsSentButStillListens) {
  LoopbackAdapters unreadable = LoopbackAdapters::unreadable();
  wDiscovery::Settings s;
  s.port = 0;
  s.adapters = &unreadable;
  testsupport::TraceRecorder traces;
  wDiscovery sender(s);
  ASSERT_EQ(sender.start(nullptr), 1);
  EXPECT_EQ(sender.query(), 0);
  EXPECT_EQ(sender.announce(L"x", 0, nullptr), 0);
  EXPECT_EQ(sender.reannounce(), 0);
  sender.stop();

  RecordingListener listener;
  wDiscovery listening(s);
  ASSERT_EQ(listening.start(&listener), 1);
  PeerSocket peer;
  peer.send(os::SocketAddress::loopback(listening.port()), tagged({'?', 0}));
  EXPECT_EQ(kinds(listener.waitFor(1)), "?");
  const std::vector<std::string> lines = traces.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "E Discovery: the adapter list cannot be read: nothing can be sent"),
            2);
}

TEST(wDiscovery, WithoutAQualifyingAdapterItListensAndSendsNothing) {
  LoopbackAdapters none({{kLoopback, 0xFF000000u, true, false}});  // no gateway
  wDiscovery::Settings s;
  s.port = 0;
  s.adapters = &none;
  RecordingListener listener;
  wDiscovery listening(s);
  ASSERT_EQ(listening.start(&listener), 1);
  EXPECT_EQ(listening.targetCount(), 0);
  EXPECT_EQ(listening.query(), 1);
  PeerSocket peer;
  peer.send(os::SocketAddress::loopback(listening.port()), tagged({'.', 0}));
  EXPECT_EQ(kinds(listener.waitFor(1)), ".");  // neither query came back
  listening.stop();
  listening.stop();
  ASSERT_EQ(listening.start(&listener), 1);  // started again after a stop
}

// Natively and under Wine a directed broadcast on loopback reaches a socket bound to
// every local address.
TEST(wDiscovery, ADirectedBroadcastOnLoopbackReachesTheListener) {
  LoopbackAdapters subnet({{kLoopback, 0xFF000000u, true, true}});
  wDiscovery::Settings s;
  s.port = 0;
  s.adapters = &subnet;
  RecordingListener listener;
  wDiscovery listening(s);
  ASSERT_EQ(listening.start(&listener), 1);
  EXPECT_EQ(kinds(listener.waitFor(1)), "?");  // its own query, through 127.255.255.255
}

// The board's listener hands events on; one that stops the discovery from inside its
// callback must not have the receive thread wait for itself.
TEST(wDiscovery, AListenerMayStopItFromItsCallback) {
  class Stopping : public wDiscovery::IDiscovery {
   public:
    void onDiscovery(wDiscovery* discovery, const void*, const os::SocketAddress* from) override {
      if (from) discovery->stop();
      ++calls;
    }
    std::atomic<int> calls{0};
  } listener;
  LoopbackAdapters none;
  wDiscovery::Settings s;
  s.port = 0;
  s.adapters = &none;
  wDiscovery listening(s);
  ASSERT_EQ(listening.start(&listener), 1);
  PeerSocket peer;
  peer.send(os::SocketAddress::loopback(listening.port()), tagged({'.', 0}));
  peer.send(os::SocketAddress::loopback(listening.port()), tagged({'.', 0}));
  ASSERT_TRUE(quillora::testsupport::awaitTrue([&] { return listener.calls.load() == 1; }));
  listening.stop();  // joins the thread that ended after the callback
  EXPECT_FALSE(listening.isStarted());
  EXPECT_EQ(listener.calls.load(), 1);
}

TEST(wDiscovery, BroadcastTargetsAreTheSubnetBroadcastsOfAdaptersWithAddressAndGateway) {
  const std::vector<os::NetworkAdapter> adapters = {
      {0xC0A80114u, 0xFFFFFF00u, true, true},   // 192.168.1.20/24
      {0x0A000005u, 0xFF000000u, true, false},  // no gateway
      {0xAC100001u, 0xFFF00000u, false, true},  // no address
      {0xAC100A02u, 0xFFF00000u, true, true},   // 172.16.10.2/12
      {0x7F000001u, 0xFFFFFFFFu, true, true},   // a host route: the address itself
  };
  EXPECT_EQ(wDiscovery::broadcastTargets(adapters),
            std::vector<uint32_t>({0xC0A801FFu, 0xAC1FFFFFu, 0x7F000001u}));
}

}  // namespace
}  // namespace quillora::net
