#include "platform/net/MdpServerProtocol.h"

#include <cstring>

#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {

namespace {

constexpr uint32_t kSilenceTimeOutMs = 15000;
constexpr uint16_t kAcceptTimeOutMs = 15000;

}  // namespace

MdpServerProtocol::MdpServerProtocol(Port& port, wMdpServerSocketContainer* container, Clock& clock,
                                     uint32_t sweepEveryMs)
    : port_(port), container_(container), clock_(clock), sweepEveryMs_(sweepEveryMs) {}

int MdpServerProtocol::findFromLast(const os::SocketAddress& peer) const {
  for (int i = static_cast<int>(peers_.size()) - 1; i >= 0; --i) {
    if (peers_[static_cast<size_t>(i)].address == peer) return i;
  }
  return -1;
}

int MdpServerProtocol::findFromFirst(const os::SocketAddress& peer) const {
  for (size_t i = 0; i < peers_.size(); ++i) {
    if (peers_[i].address == peer) return static_cast<int>(i);
  }
  return -1;
}

bool MdpServerProtocol::sendHeader(const os::SocketAddress& to, uint8_t header) {
  buffer_[0] = header;
  return port_.sendTo(to, buffer_, 1);
}

int MdpServerProtocol::reply(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data,
                             int32_t length) {
  if (!user || !MdpPacket::lengthFits(length)) return 0;
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const uint32_t now = clock_.now();
  const int found = findFromLast(peer);
  if (found >= 0) {
    // Its time base stays: a reply does not count as the peer's data.
    peers_[static_cast<size_t>(found)].acceptTimeOut = kAcceptTimeOutMs;
  } else {
    peers_.push_back(MdpPeer{peer, now, now, kAcceptTimeOutMs, 0, 0, user});
    user->peer_ = peer;
    user->container_ = container_;
  }
  if (!data) length = 0;
  buffer_[0] = MdpPacket::kReply;
  if (length > 0) std::memcpy(buffer_ + 1, data, static_cast<size_t>(length));
  return port_.sendTo(peer, buffer_, length + 1) ? 1 : 0;
}

int MdpServerProtocol::accept(const os::SocketAddress& peer) {
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const int found = findFromLast(peer);
  if (found < 0 || peers_[static_cast<size_t>(found)].accepted) return 0;
  if (!sendHeader(peer, MdpPacket::kAccept)) return 0;
  MdpPeer& entry = peers_[static_cast<size_t>(found)];
  entry.acceptTimeOut = kNoAcceptTimeOut;
  entry.accepted = 1;
  entry.sequence = 0;
  entry.user->onAccepted();
  return 1;
}

int MdpServerProtocol::close(const os::SocketAddress& peer, uint8_t reason) {
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const int found = findFromLast(peer);
  if (found >= 0) {
    wMdpServerSocket* user = peers_[static_cast<size_t>(found)].user;
    peers_.erase(peers_.begin() + found);
    user->container_ = nullptr;
    user->onClose(reason, container_);
  }
  sendHeader(peer, MdpPacket::closeHeader(reason));
  return found >= 0 ? 1 : 0;
}

int MdpServerProtocol::countPending() {
  os::MutexLock lock(lock_);
  int pending = 0;
  for (const MdpPeer& peer : peers_) pending += peer.accepted ? 0 : 1;
  return pending;
}

int MdpServerProtocol::countPeers() {
  os::MutexLock lock(lock_);
  return static_cast<int>(peers_.size());
}

void MdpServerProtocol::open() {
  os::MutexLock lock(lock_);
  open_ = true;
  lastSweep_ = clock_.now();
}

void MdpServerProtocol::closeAll() {
  os::MutexLock lock(lock_);
  // From the last to the first; a user's onClose may close others too.
  while (open_ && !peers_.empty()) {
    const os::SocketAddress address = peers_.back().address;
    close(address, MdpPacket::kReasonOwnSide);
  }
  open_ = false;
}

void MdpServerProtocol::dropRemaining() {
  std::vector<MdpPeer> remaining;
  os::MutexLock lock(lock_);
  remaining.swap(peers_);
  for (const MdpPeer& peer : remaining) {
    peer.user->container_ = nullptr;
    peer.user->onClose(MdpPacket::kReasonOwnSide, container_);
  }
}

void MdpServerProtocol::handleDatagram(const os::SocketAddress& from, const uint8_t* data, int32_t length) {
  const uint32_t now = clock_.now();
  if (length < 1 || length > MdpPacket::kMaxDatagram) return;
  {
    os::MutexLock lock(lock_);
    if (!open_) return;
    const uint8_t header = data[0];
    const int found = findFromFirst(from);
    if (found >= 0) {
      MdpPeer& entry = peers_[static_cast<size_t>(found)];
      entry.lastReceive = now;
      if (header == MdpPacket::kData) {
        entry.timeBase = now;
        ++entry.sequence;
        // The callback may close the peer: nothing of the entry is used after it.
        port_.deliverReceive(from, entry.user, reinterpret_cast<const char*>(data + 1), length - 1,
                             entry.sequence);
      } else if (header == MdpPacket::kKeepAlive) {
        sendHeader(from, MdpPacket::kKeepAlive);
      } else if (MdpPacket::isClose(header)) {
        close(from, MdpPacket::kReasonAnswer);
      }
    } else if (header == MdpPacket::kConnect) {
      port_.deliverAccept(from, reinterpret_cast<const char*>(data + 1), length - 1);
    }
  }
  // A steady stream of datagrams must not keep dead peers registered.
  sweepIfDue();
}

void MdpServerProtocol::sweepIfDue() {
  bool due;
  {
    os::MutexLock lock(lock_);
    due = ticksSince(clock_.now(), lastSweep_) >= sweepEveryMs_;
  }
  if (due) sweep();
}

void MdpServerProtocol::sweep() {
  for (;;) {
    os::SocketAddress expired;
    {
      os::MutexLock lock(lock_);
      if (!open_) return;
      const uint32_t now = clock_.now();
      lastSweep_ = now;
      int found = -1;
      for (size_t i = 0; i < peers_.size() && found < 0; ++i) {
        const MdpPeer& peer = peers_[i];
        if (ticksSince(now, peer.lastReceive) > kSilenceTimeOutMs ||
            (peer.acceptTimeOut != kNoAcceptTimeOut && ticksSince(now, peer.timeBase) > peer.acceptTimeOut)) {
          found = static_cast<int>(i);
        }
      }
      if (found < 0) return;
      expired = peers_[static_cast<size_t>(found)].address;
    }
    // Outside the lock, as the owner's close would be.
    close(expired, MdpPacket::kReasonTimeOut);
  }
}

}  // namespace quillora::net
