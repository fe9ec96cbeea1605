/*
 * Runs one accept thread, and one thread per connection, over a shared locked list. A connection
 * waits for its hello with an empty token, gets the token under the lock, then passes received
 * bytes through its reader to its decoder and the sink until the peer closes, sends bad bytes or
 * is interrupted. Other threads end it by interrupting its socket; it marks itself finished as its
 * last step, and the accept loop or stop joins and frees it.
 */
#include "cast/channel/PictureReceiver.h"

#include <vector>

#include "cast/channel/ChannelReader.h"
#include "platform/Log.h"

namespace quillora::cast::channel {

namespace {
constexpr const char* kTrace = "CPic";
constexpr uint32_t kSendStallMs = 2000;
}  // namespace

PictureReceiver::PictureReceiver(const Settings& settings)
    : settings_(settings), clock_(settings.clock ? *settings.clock : net::Clock::system()) {}

PictureReceiver::~PictureReceiver() { stop(); }

bool PictureReceiver::start() {
  if (!settings_.admissions || !settings_.sink) return false;
  // Room in the backlog for a burst of strangers, each closed as soon as it is taken.
  if (!listener_.open() || !listener_.bind(settings_.local) || !listener_.listen(static_cast<int>(kMaxConnections))) {
    listener_.close();
    return false;
  }
  stopping_.store(false);
  if (!acceptThread_.start([this] { acceptLoop(); })) {
    listener_.close();
    return false;
  }
  return true;
}

void PictureReceiver::stop() {
  stopping_.store(true);
  listener_.interrupt();
  // Joined before the list is emptied, so no connection can be added after the swap.
  acceptThread_.join();
  std::list<std::unique_ptr<Connection>> all;
  {
    os::MutexLock lock(mutex_);
    for (auto& c : connections_) c->socket.interrupt();
    all.swap(connections_);
  }
  // Joined without the lock, because a thread still in takeHello may need it before it can end.
  for (auto& c : all) c->thread.join();
  listener_.close();
}

int32_t PictureReceiver::openChannels() {
  os::MutexLock lock(mutex_);
  int32_t n = 0;
  for (auto& c : connections_) {
    if (!c->token.empty() && !c->finished.load()) ++n;
  }
  return n;
}

void PictureReceiver::closeChannel(const std::string& token) {
  os::MutexLock lock(mutex_);
  for (auto& c : connections_) {
    // The interrupt makes the connection's own thread leave its loop, tell the sink and mark
    // itself finished. A connection still waiting for its hello has an empty token and is not
    // found here, which is why serve asks stillAdmitted after the token is set.
    if (c->token == token) c->socket.interrupt();
  }
}

void PictureReceiver::reapFinished() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    // A thread that has set finished takes no lock afterwards, so joining it while holding mutex_
    // cannot deadlock.
    if ((*it)->finished.load()) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void PictureReceiver::acceptLoop() {
  while (!stopping_.load()) {
    auto c = std::make_unique<Connection>();
    const os::TcpSocket::Wait w = listener_.accept(c->socket, c->peer, settings_.pollMs);
    if (w == os::TcpSocket::Wait::kInterrupted) return;
    if (w == os::TcpSocket::Wait::kError) {
      logError(QX_HERE, kTrace, "accept failed");
      return;
    }
    os::MutexLock lock(mutex_);
    // Runs after a timeout too, so ended connections are freed even when nobody connects, and
    // before the count below, so they take up no place.
    reapFinished();
    if (w != os::TcpSocket::Wait::kReady) continue;
    if (connections_.size() >= kMaxConnections || !placeFor(c->peer.hostAddress())) {
      refused_.fetch_add(1);
      continue;  // c's socket closes here
    }
    // The list holds a pointer, so ref stays valid while the list changes, until the entry is
    // removed. Listing it before the thread starts lets serve rely on finding itself there.
    Connection& ref = *c;
    connections_.push_back(std::move(c));
    if (!ref.thread.start([this, &ref] { serve(ref); })) {
      connections_.pop_back();
    }
  }
}

bool PictureReceiver::placeFor(uint32_t hostAddress) {
  const size_t sessions = settings_.admissions->sessionsFrom(hostAddress);
  size_t waiting = 0;
  for (const auto& other : connections_) {
    if (other->token.empty() && !other->finished.load() && other->peer.hostAddress() == hostAddress) ++waiting;
  }
  // With 2 sessions, a connection passes while 0 or 1 others wait and is refused at 2; with 0
  // sessions it is refused at once.
  if (waiting < sessions) return true;
  uint32_t heldBack = 0;
  if (refusalTraces_.pass(sessions == 0 ? 0 : 1, clock_.now(), heldBack)) {
    logInfo(QX_HERE, kTrace, "picture connection refused at once: %s (%u more since the last line)",
            sessions == 0 ? "no session from its address" : "its address has as many waiting as sessions",
            static_cast<unsigned>(heldBack));
  }
  return false;
}

bool PictureReceiver::takeHello(Connection& c, ChannelReader& reader) {
  const uint32_t began = clock_.now();
  uint8_t buffer[256];
  Kind kind;
  std::vector<uint8_t> bytes;
  // The time runs from the start and arriving bytes do not renew it, so a hello sent in dribbles
  // runs out like silence does.
  while (net::ticksSince(clock_.now(), began) < settings_.helloWithinMs) {
    int32_t length = 0;
    const os::TcpSocket::Wait w = c.socket.receive(buffer, sizeof buffer, length, settings_.pollMs);
    if (w == os::TcpSocket::Wait::kTimeout) continue;
    if (w != os::TcpSocket::Wait::kReady || length == 0) return false;
    if (!reader.feed(buffer, static_cast<size_t>(length))) return false;
    if (reader.next(kind, bytes)) {
      if (kind != Kind::kHello) return false;
      const std::string token(bytes.begin(), bytes.end());
      if (!settings_.admissions->matches(c.peer.hostAddress(), token)) return false;
      // The search and the assignment share one lock, so two connections bringing the same token
      // at once cannot both pass.
      os::MutexLock lock(mutex_);
      for (auto& other : connections_) {
        if (other.get() != &c && other->token == token && !other->finished.load()) return false;  // one per peer
      }
      c.token = token;
      return true;
    }
  }
  return false;
}

void PictureReceiver::serve(Connection& c) {
  ChannelReader reader(ChannelReader::End::kServer);
  if (!takeHello(c, reader)) {
    // The token is not traced: only that a connection was turned away.
    logInfo(QX_HERE, kTrace, "picture channel refused");
    refused_.fetch_add(1);
    // The socket is freed by the reaper, once no other thread can interrupt it.
    c.socket.shutdownSend();
    c.finished.store(true);
    return;
  }
  reader.admit();
  // A revoke between the check and here: the channel must not live on.
  if (!settings_.admissions->stillAdmitted(c.token)) c.socket.interrupt();
  tiles::TileDecoder decoder;
  std::vector<uint8_t> buffer(64 * 1024);
  std::vector<uint8_t> bytes;
  Kind kind;
  bool keyAsked = false;
  while (!stopping_.load()) {
    int32_t length = 0;
    const os::TcpSocket::Wait w =
        c.socket.receive(buffer.data(), static_cast<int32_t>(buffer.size()), length, settings_.pollMs);
    if (w == os::TcpSocket::Wait::kTimeout) continue;
    if (w != os::TcpSocket::Wait::kReady || length == 0) break;
    if (!reader.feed(buffer.data(), static_cast<size_t>(length))) break;
    bool broken = false;
    while (reader.next(kind, bytes)) {
      if (kind != Kind::kFrame) {
        broken = true;  // a second hello
        break;
      }
      const tiles::TileDecoder::Result r = decoder.decode(bytes.data(), bytes.size());
      if (r == tiles::TileDecoder::Result::kBroken) {
        broken = true;
        break;
      }
      if (r == tiles::TileDecoder::Result::kNeedKeyFrame) {
        // Frames that need a key frame are skipped, and a run of them sends one request; the next
        // frame drawn allows a new one.
        if (!keyAsked) {
          std::vector<uint8_t> ask;
          appendMessage(ask, Kind::kKeyFrame, nullptr, 0);
          c.socket.sendAll(ask.data(), static_cast<int32_t>(ask.size()), kSendStallMs);
          keyAsked = true;
        }
        continue;
      }
      keyAsked = false;
      settings_.sink->frameDrawn(c.token, decoder);
    }
    if (broken || reader.broken()) {
      logInfo(QX_HERE, kTrace, "picture channel dropped: bad bytes");
      break;
    }
  }
  // Refused connections returned earlier, so the sink hears this only for admitted channels. It
  // comes before finished is set, so the connection still exists during the call.
  settings_.sink->channelClosed(c.token);
  c.socket.shutdownSend();
  c.finished.store(true);
}

}  // namespace quillora::cast::channel
