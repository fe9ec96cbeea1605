// The picture channel over real TCP on 127.0.0.0/8: a synthetic slide from an admitted
// client arrives pixel-exact; a wrong token or another address is closed before any
// frame; strangers hold no place; a revoked peer loses its channel at once. Runs under
// TSan too.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cast/channel/PeerAdmissions.h"
#include "cast/channel/PictureReceiver.h"
#include "cast/channel/PictureSender.h"
#include "cast/tiles/SyntheticSlide.h"
#include "os/AwaitTestSupport.h"
#include "platform/net/NetTestSupport.h"

namespace quillora::cast::channel {
namespace {

using quillora::testsupport::awaitTrue;

const std::string kToken = "00112233445566778899aabbccddeeff";
const std::string kOtherToken = "ffeeddccbbaa99887766554433221100";

class RecordingSink : public PictureReceiver::Sink {
 public:
  void frameDrawn(const std::string& token, const tiles::TileDecoder& decoder) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++frames_;
    lastToken_ = token;
    picture_ = decoder.picture();
  }
  void channelClosed(const std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closed_;
  }
  int frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
  }
  int closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  std::vector<uint32_t> picture() {
    std::lock_guard<std::mutex> lock(mutex_);
    return picture_;
  }

 private:
  std::mutex mutex_;
  int frames_ = 0;
  int closed_ = 0;
  std::string lastToken_;
  std::vector<uint32_t> picture_;
};

// A slide that stops changing after its first frames, so the picture can be compared.
class StillAfter : public tiles::PictureSource {
 public:
  StillAfter(int32_t w, int32_t h, int32_t moving) : slide_(w, h, 40), moving_(moving) {}
  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    if (taken_ < moving_) {
      slide_.capture(last_, width_, height_);
      ++taken_;
    }
    pixels = last_;
    width = width_;
    height = height_;
    return true;
  }
  std::vector<uint32_t> last_;

 private:
  tiles::SyntheticSlide slide_;
  int32_t moving_;
  int32_t taken_ = 0;
  int32_t width_ = 0, height_ = 0;
};

class PictureChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    admissions.onRevoked([this](const std::string& token) { receiver->closeChannel(token); });
    PictureReceiver::Settings s;
    s.local = os::SocketAddress::loopback(0);
    s.clock = &clock;
    s.helloWithinMs = 5000;
    s.pollMs = 10;
    s.admissions = &admissions;
    s.sink = &sink;
    receiver = std::make_unique<PictureReceiver>(s);
    ASSERT_TRUE(receiver->start());
    ASSERT_TRUE(receiver->localAddress(address));
    address = os::SocketAddress::loopback(address.portNumber());
  }
  void TearDown() override { receiver->stop(); }

  PictureSender::Settings senderSettings(tiles::PictureSource& source, const std::string& token,
                                         uint32_t fromHost = 0x7F000001u) {
    PictureSender::Settings s;
    s.server = address;
    s.local = os::SocketAddress::ipv4(fromHost, 0);
    s.token = token;
    s.frameEveryMs = 5;
    s.clock = &clock;
    s.source = &source;
    return s;
  }

  net::testsupport::ManualClock clock{1000};
  PeerAdmissions admissions;
  RecordingSink sink;
  std::unique_ptr<PictureReceiver> receiver;
  os::SocketAddress address;
};

TEST_F(PictureChannelTest, AnAdmittedClientsSlideArrivesPixelExact) {
  ASSERT_TRUE(admissions.admit(os::SocketAddress::ipv4(0x7F000001u, 4000), kToken));
  StillAfter source(640, 360, 3);
  PictureSender sender(senderSettings(source, kToken));
  ASSERT_TRUE(sender.start());
  ASSERT_TRUE(awaitTrue([&] { return sink.frames() >= 6; }, std::chrono::milliseconds(10000)));
  EXPECT_EQ(receiver->openChannels(), 1);
  sender.stop();
  EXPECT_TRUE(sink.picture() == source.last_);
  EXPECT_EQ(sender.keyFramesSent(), 1);
  ASSERT_TRUE(awaitTrue([&] { return sink.closed() == 1; }, std::chrono::milliseconds(10000)));
}

TEST_F(PictureChannelTest, AWrongTokenAnotherAddressOrNoHelloIsClosedBeforeAnyFrame) {
  ASSERT_TRUE(admissions.admit(os::SocketAddress::ipv4(0x7F000001u, 4000), kToken));
  struct Case {
    const char* what;
    std::string token;
    uint32_t from;
  };
  const bool distinctSources = net::testsupport::boundLoopbackSourcesKept();
  std::vector<Case> cases = {{"wrong token", kOtherToken, 0x7F000001u}, {"not a token", "x", 0x7F000001u}};
  if (distinctSources) cases.push_back({"right token from 127.0.0.2", kToken, 0x7F000002u});
  int32_t refused = 0;
  for (const Case& c : cases) {
    StillAfter source(64, 64, 1);
    PictureSender sender(senderSettings(source, c.token, c.from));
    ASSERT_TRUE(sender.start()) << c.what;
    ASSERT_TRUE(awaitTrue([&] { return sender.ended(); }, std::chrono::milliseconds(10000))) << c.what;
    EXPECT_EQ(receiver->refused(), ++refused) << c.what;
  }
  // Silent past the hello time on the clock.
  os::TcpSocket silent;
  ASSERT_TRUE(silent.open());
  ASSERT_EQ(silent.connect(address, 3000), os::TcpSocket::Wait::kReady);
  // The receiver's thread reads the clock when it takes the connection: move it on until
  // the wait has run out there.
  uint8_t byte;
  int32_t length = -1;
  os::TcpSocket::Wait w = os::TcpSocket::Wait::kTimeout;
  for (int i = 0; i < 200 && w == os::TcpSocket::Wait::kTimeout; ++i) {
    clock.advance(5000);
    w = silent.receive(&byte, 1, length, 50);
  }
  EXPECT_EQ(w, os::TcpSocket::Wait::kReady);
  EXPECT_EQ(length, 0);  // closed
  EXPECT_EQ(sink.frames(), 0);
  EXPECT_EQ(receiver->openChannels(), 0);
}

TEST_F(PictureChannelTest, ARevokedPeerLosesItsChannelAtOnce) {
  const os::SocketAddress peer = os::SocketAddress::ipv4(0x7F000001u, 4000);
  ASSERT_TRUE(admissions.admit(peer, kToken));
  tiles::SyntheticSlide source(320, 200, 10);
  PictureSender sender(senderSettings(source, kToken));
  ASSERT_TRUE(sender.start());
  ASSERT_TRUE(awaitTrue([&] { return sink.frames() >= 2; }, std::chrono::milliseconds(10000)));
  EXPECT_TRUE(admissions.revoke(peer));
  ASSERT_TRUE(awaitTrue([&] { return sender.ended(); }, std::chrono::milliseconds(10000)));
  // The sender sees the close before the receiver's thread has marked its end.
  EXPECT_TRUE(awaitTrue([&] { return receiver->openChannels() == 0; }, std::chrono::milliseconds(10000)));
  // A second client with the same token is refused now.
  PictureSender again(senderSettings(source, kToken));
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(awaitTrue([&] { return again.ended(); }, std::chrono::milliseconds(10000)));
  EXPECT_GE(receiver->refused(), 1);
}

// 40 idle connections from an address without a session, more than the receiver has
// places: each is closed at once, and the admitted client opens its channel every time.
TEST_F(PictureChannelTest, IdleStrangersHoldNoPlaceFromTheAdmittedClient) {
  if (!net::testsupport::boundLoopbackSourcesKept()) GTEST_SKIP() << "loopback senders all look alike here";
  ASSERT_TRUE(admissions.admit(os::SocketAddress::ipv4(0x7F000001u, 4000), kToken));
  std::vector<std::unique_ptr<os::TcpSocket>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(std::make_unique<os::TcpSocket>());
    ASSERT_TRUE(idle.back()->open());
    ASSERT_TRUE(idle.back()->bind(os::SocketAddress::ipv4(0x7F000002u, 0)));
    ASSERT_EQ(idle.back()->connect(address, 3000), os::TcpSocket::Wait::kReady) << i;
  }
  // Every one of them taken from the backlog: held for its hello, or closed.
  ASSERT_TRUE(awaitTrue([&] { return receiver->refused() >= 40 - static_cast<int32_t>(PictureReceiver::kMaxConnections); },
                        std::chrono::milliseconds(10000)));
  int opened = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    StillAfter source(64, 64, 1);
    PictureSender sender(senderSettings(source, kToken));
    const int before = sink.frames();
    ASSERT_TRUE(sender.start());
    awaitTrue([&] { return sink.frames() > before || sender.ended(); }, std::chrono::milliseconds(10000));
    if (sink.frames() > before) ++opened;
    sender.stop();
    // One channel per peer: the next try waits until this one has ended on both sides.
    ASSERT_TRUE(awaitTrue([&] { return receiver->openChannels() == 0; }, std::chrono::milliseconds(10000)));
  }
  EXPECT_EQ(opened, 5);
  EXPECT_GE(receiver->refused(), 40);
}

TEST(PeerAdmissions, MatchesByAddressAndTokenAndStaysBounded) {
  PeerAdmissions a;
  std::vector<std::string> revoked;
  a.onRevoked([&](const std::string& t) { revoked.push_back(t); });
  EXPECT_FALSE(a.admit(os::SocketAddress::ipv4(0x7F000001u, 1), "short"));
  ASSERT_TRUE(a.admit(os::SocketAddress::ipv4(0x7F000001u, 1), kToken));
  EXPECT_TRUE(a.matches(0x7F000001u, kToken));
  EXPECT_FALSE(a.matches(0x7F000002u, kToken));
  EXPECT_FALSE(a.matches(0x7F000001u, kOtherToken));
  for (uint16_t i = 0; i < PeerAdmissions::kMaxPeers; ++i) {
    std::string t = kOtherToken;
    t[0] = "0123456789abcdef"[i];
    ASSERT_TRUE(a.admit(os::SocketAddress::ipv4(0x7F000003u, static_cast<uint16_t>(100 + i)), t));
  }
  EXPECT_EQ(a.size(), PeerAdmissions::kMaxPeers);
  EXPECT_EQ(revoked, std::vector<std::string>({kToken}));  // the oldest went, and its channel
  EXPECT_EQ(a.sessionsFrom(0x7F000003u), PeerAdmissions::kMaxPeers);
  EXPECT_EQ(a.sessionsFrom(0x7F000001u), 0u);
  EXPECT_FALSE(a.matches(0x7F000001u, kToken));
  EXPECT_FALSE(a.revoke(os::SocketAddress::ipv4(0x7F000001u, 1)));
}

}  // namespace
}  // namespace quillora::cast::channel
