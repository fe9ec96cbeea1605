/*
 * Sends announcements, byes and queries to the adapters' broadcast addresses, and passes what
 * others send to a listener on a receive thread. start() opens the socket and derives targets and
 * subnets from the adapter list; only with a listener does it also bind, start the thread and send
 * a first query. A datagram has to pass the subnet check, classification and a limit per sender
 * before the callback runs. A socket error or an exception from the callback ends the loop, and
 * the socket stays open until stop() joins the thread.
 */
#include "platform/net/wDiscovery.h"

#include <cstring>
#include <exception>
#include <string>

#include "os/Utf16.h"
#include "platform/Log.h"
#include "platform/net/DiscoveryPacket.h"

namespace quillora::net {

namespace {

// How many equal lines a coalesced trace line stands for besides itself.
std::string heldBackNote(uint32_t heldBack) {
  return heldBack == 0 ? std::string() : " (" + std::to_string(heldBack) + " more held back)";
}

}  // namespace

void wDiscovery::IDiscovery::onDiscovery(wDiscovery*, const void*, const os::SocketAddress*) {}

void wDiscovery::IDiscovery::onDiscoveryEnded(wDiscovery*) {}

wDiscovery::wDiscovery() : wDiscovery(Settings()) {}

wDiscovery::wDiscovery(const Settings& settings)
    : settings_(settings), port_(settings.port), clock_(settings.clock ? *settings.clock : Clock::system()) {}

wDiscovery::~wDiscovery() { stop(); }

// Sets every host bit of the address: with mask 0xFFFFFF00, ~mask is 0xFF and the last byte
// becomes 255. An adapter without a gateway gets no broadcasts, though start() still lists its
// subnet as known.
std::vector<uint32_t> wDiscovery::broadcastTargets(const std::vector<os::NetworkAdapter>& adapters) {
  std::vector<uint32_t> targets;
  for (const os::NetworkAdapter& adapter : adapters) {
    if (adapter.hasAddress && adapter.hasGateway) targets.push_back(adapter.address | ~adapter.mask);
  }
  return targets;
}

int wDiscovery::start(IDiscovery* listener) {
  if (started_.load()) return 0;
  stop();  // what a receive thread that ended on its own left behind
  if (socket_.isOpen()) return 0;  // called from that thread's last callback
  if (!socket_.open()) return 0;
  if (!socket_.enableBroadcast()) {
    socket_.close();
    return 0;
  }
  listener_.store(listener);
  // An earlier start may have left the port it was bound to here.
  port_ = settings_.port;
  if (listener) {
    os::SocketAddress bound;
    if (!socket_.bind(os::SocketAddress::ipv4(0, settings_.port)) || !socket_.localAddress(bound)) {
      listener_.store(nullptr);
      socket_.close();
      return 0;
    }
    // With port 0 in the settings the system picks one, and sendToTargets() then sends to that
    // same port.
    port_ = bound.portNumber();
  }

  std::vector<os::NetworkAdapter> adapters;
  NetworkAdapterSource& source = settings_.adapters ? *settings_.adapters : NetworkAdapterSource::system();
  adaptersRead_ = source.read(adapters);
  targets_ = adaptersRead_ ? broadcastTargets(adapters) : std::vector<uint32_t>();
  if (!adaptersRead_) logError(QX_HERE, "Discovery", "the adapter list cannot be read: nothing can be sent");
  subnets_.clear();
  for (const os::NetworkAdapter& adapter : adapters) {
    if (adapter.hasAddress) subnets_.emplace_back(adapter.address & adapter.mask, adapter.mask);
  }
  // Set before the thread starts: set afterwards, it could overwrite the false that endReceiving()
  // stores when the loop fails at once.
  started_.store(true);

  // Without a listener the object only sends: no bind, no thread, no first query.
  if (!listener) return 1;
  if (!thread_.start([this] { receiveLoop(); })) {
    stop();
    return 0;
  }
  // Without an adapter list no query can go out, but announcements can still be heard.
  if (!query() && adaptersRead_) {
    stop();
    return 0;
  }
  return 1;
}

void wDiscovery::stop() {
  if (!socket_.isOpen()) return;
  started_.store(false);
  listener_.store(nullptr);
  // Sends the bye of a standing announcement, so it has to come while the socket is open and
  // targets_ is filled.
  announce(nullptr, 0, nullptr);
  // The loop waits in receiveFrom() without a time limit; this wakes it so that join() can return.
  socket_.interrupt();
  // From a callback the thread cannot join itself: it ends once the callback returns,
  // and the next stop() or the destructor joins it.
  if (receiveThreadId_.load() == os::Thread::currentId()) return;
  // The loop reads socket_ and subnets_ without a lock, so they are released only once it has
  // ended.
  thread_.join();
  socket_.close();
  targets_.clear();
  subnets_.clear();
  adaptersRead_ = false;
}

int wDiscovery::announce(const wchar_t* name, int16_t payloadLength, const void* payload) {
  if (!socket_.isOpen()) return 0;
  if (!name) {
    if (!announcement_.empty()) {
      // A bye that cannot go out changes nothing of the withdrawal.
      sendToTargets(DiscoveryPacket::shortPacket(DiscoveryPacket::kBye));
    }
    announcement_ = Bytes();
    return 1;
  }
  const os::Utf16String name16 = os::wideToUtf16(name);
  Bytes packet = DiscoveryPacket::announcement(name16, payloadLength, payload);
  // A packet that could not be built leaves the previous announcement standing.
  if (packet.empty()) return 0;
  // Stored before sending, so reannounce() can repeat it even when this send fails.
  announcement_ = std::move(packet);
  return sendToTargets(announcement_);
}

int wDiscovery::reannounce() {
  if (!socket_.isOpen() || announcement_.empty()) return 0;
  return sendToTargets(announcement_);
}

int wDiscovery::query() {
  if (!socket_.isOpen()) return 0;
  return sendToTargets(DiscoveryPacket::shortPacket(DiscoveryPacket::kQuery));
}

// Goes from the last target to the first and gives up at the first failed send, leaving the
// remaining ones unsent. An adapter list that was read but yields no targets counts as success.
int wDiscovery::sendToTargets(const Bytes& packet) {
  if (!adaptersRead_) return 0;
  for (auto target = targets_.rbegin(); target != targets_.rend(); ++target) {
    const os::SocketAddress to = os::SocketAddress::ipv4(*target, port_);
    if (socket_.sendTo(to, packet.data(), packet.size()) != packet.size()) return 0;
  }
  return 1;
}

bool wDiscovery::fromKnownSubnet(const os::SocketAddress& from) const {
  // With no subnet to compare against, every sender is let in.
  if (subnets_.empty()) return true;
  const uint32_t host = from.hostAddress();
  for (const auto& subnet : subnets_) {
    if ((host & subnet.second) == subnet.first) return true;
  }
  return false;
}

// Runs on the receive thread. It neither closes the socket nor joins; the next start(), stop() or
// the destructor does that.
void wDiscovery::endReceiving(const char* why) {
  logError(QX_HERE, "Discovery", "no longer listening: %s", why);
  started_.store(false);
  IDiscovery* listener = listener_.load();
  // stop() clears the listener first, so an owner that is already stopping is not told.
  if (!listener) return;
  // An exception let through here would leave receiveLoop() before it resets receiveThreadId_.
  try {
    listener->onDiscoveryEnded(this);
  } catch (...) {
    logError(QX_HERE, "Discovery", "the listener threw when told that listening ended");
  }
}

void wDiscovery::receiveLoop() {
  receiveThreadId_.store(os::Thread::currentId());
  std::vector<uint8_t> buffer(DiscoveryPacket::kReceiveBuffer);
  for (;;) {
    int32_t length = 0;
    os::SocketAddress from;
    const os::UdpSocket::Receive result =
        socket_.receiveFrom(buffer.data(), static_cast<int32_t>(buffer.size()), length, from, os::kWaitForever);
    // The way out after stop(): no error line and no onDiscoveryEnded().
    if (result == os::UdpSocket::Receive::kInterrupted) break;
    if (result == os::UdpSocket::Receive::kError) {
      endReceiving("the socket failed");
      break;
    }
    if (result != os::UdpSocket::Receive::kDatagram) continue;  // too long for the buffer, or a reset
    try {
      handleDatagram(buffer, length, from);
    } catch (const std::exception& e) {
      endReceiving(e.what());
      break;
    } catch (...) {
      endReceiving("the listener threw");
      break;
    }
  }
  // The system may give an ended thread's id to a new one, which stop() would then take for this
  // thread and skip the join.
  receiveThreadId_.store(0);
}

void wDiscovery::handleDatagram(std::vector<uint8_t>& buffer, int32_t length, const os::SocketAddress& from) {
  const uint32_t now = clock_.now();
  uint32_t heldBack = 0;
  // Keys of the coalesced trace lines: the kind byte (0-255) or one of these.
  constexpr uint32_t kBadAnnounceLine = 256;
  // Values above 255 cannot collide with a kind byte.
  constexpr uint32_t kForeignLine = 257;
  constexpr uint32_t kQueryLimitLine = 258;
  constexpr uint32_t kAnnounceLimitLine = 259;

  // Comes first, so that foreign senders take no places in the limiters' tables.
  if (!fromKnownSubnet(from)) {
    if (traces_.pass(kForeignLine, now, heldBack)) {
      logError(QX_HERE, "Discovery", "dropped: the sender %08X is on none of the adapters' subnets%s",
               static_cast<unsigned>(from.hostAddress()), heldBackNote(heldBack).c_str());
    }
    return;
  }
  const DiscoveryPacket::Kind kind = DiscoveryPacket::classify(buffer.data(), length);
  if (kind == DiscoveryPacket::Kind::kDropped) return;
  const uint8_t kindByte = buffer[DiscoveryPacket::kKindOffset];
  if (traces_.pass(kindByte, now, heldBack)) {
    logInfo(QX_HERE, "Discovery", "received %c%s", kindByte, heldBackNote(heldBack).c_str());
  }
  if (kind == DiscoveryPacket::Kind::kBadAnnounce) {
    if (traces_.pass(kBadAnnounceLine, now, heldBack)) {
      logError(QX_HERE, "Discovery",
               "announcement dropped: its length or name runs past the %d bytes received%s",
               static_cast<int>(length), heldBackNote(heldBack).c_str());
    }
    return;
  }
  // Loaded once, so a stop() during this call cannot turn it null halfway. A stop() on another
  // thread joins this one, so the listener must live until that returns.
  IDiscovery* listener = listener_.load();
  if (!listener) return;
  // Announcements and byes are bounded like queries: the listener (and the host behind
  // it) acts on each, and one sender must not make it do so thousands of times a second.
  if ((kind == DiscoveryPacket::Kind::kAnnounce && !announcements_.admit(from.hostAddress(), now)) ||
      (kind == DiscoveryPacket::Kind::kBye && !byes_.admit(from.hostAddress(), now))) {
    // Both kinds share this trace line but not a limiter, so a bye right after an announcement
    // still gets through.
    if (traces_.pass(kAnnounceLimitLine, now, heldBack)) {
      logInfo(QX_HERE, "Discovery", "%s of %08X not passed on: within %u ms of its last%s",
              kind == DiscoveryPacket::Kind::kBye ? "bye" : "announcement", static_cast<unsigned>(from.hostAddress()),
              static_cast<unsigned>(kAnnounceEveryMs), heldBackNote(heldBack).c_str());
    }
    return;
  }
  switch (kind) {
    case DiscoveryPacket::Kind::kQuery:
      // Each query makes the listener announce: a sender gets that once per period.
      if (!queries_.admit(from.hostAddress(), now)) {
        if (traces_.pass(kQueryLimitLine, now, heldBack)) {
          logInfo(QX_HERE, "Discovery", "query of %08X not passed on: within %u ms of its last%s",
                  static_cast<unsigned>(from.hostAddress()), static_cast<unsigned>(kQueryEveryMs),
                  heldBackNote(heldBack).c_str());
        }
        return;
      }
      // The null arguments tell the kinds apart: both null is a query, a sender without data is a
      // bye, both set is an announcement.
      listener->onDiscovery(this, nullptr, nullptr);
      break;
    case DiscoveryPacket::Kind::kBye:
      listener->onDiscovery(this, nullptr, &from);
      break;
    case DiscoveryPacket::Kind::kAnnounce:
      // Moves the body to the front of the buffer; the ranges can overlap, hence memmove. The
      // listener is given no length, and must copy what it keeps, since the next datagram
      // overwrites the buffer.
      std::memmove(buffer.data(), buffer.data() + DiscoveryPacket::kBodyOffset,
                   static_cast<size_t>(length - DiscoveryPacket::kBodyOffset));
      listener->onDiscovery(this, buffer.data(), &from);
      break;
    default:
      break;
  }
}

}  // namespace quillora::net
