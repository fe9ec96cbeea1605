#include "platform/net/MdpServerProtocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Log.h"
#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {

namespace {

constexpr uint32_t kSilenceTimeOutMs = 15000;
constexpr uint16_t kAcceptTimeOutMs = 15000;
// A flood of connects drops pending peers by the thousand: one line a second at most.
constexpr uint32_t kDropTraceEveryMs = 1000;

}  // namespace

MdpServerProtocol::MdpServerProtocol(Port& port, wMdpServerSocketContainer* container, Clock& clock,
                                     uint32_t sweepEveryMs, int32_t maxPending, int32_t maxPendingPerAddress)
    : port_(port),
      container_(container),
      clock_(clock),
      sweepEveryMs_(sweepEveryMs),
      maxPending_(maxPending < 1 ? 1u : static_cast<size_t>(maxPending)),
      maxPendingPerAddress_(maxPendingPerAddress < 1 ? maxPending_
                                                     : std::min(maxPending_, static_cast<size_t>(maxPendingPerAddress))) {}

bool MdpServerProtocol::sendHeader(const os::SocketAddress& to, uint8_t header) {
  buffer_[0] = header;
  return port_.sendTo(to, buffer_, 1);
}

bool MdpServerProtocol::expired(const MdpPeer& peer, uint32_t now) const {
  return ticksSince(now, peer.lastReceive) > kSilenceTimeOutMs ||
         (peer.acceptTimeOut != kNoAcceptTimeOut && ticksSince(now, peer.timeBase) > peer.acceptTimeOut);
}

bool MdpServerProtocol::pendingToDrop(const os::SocketAddress& newcomer, os::SocketAddress& out) const {
  const uint32_t own = newcomer.hostAddress();
  const size_t ownCount = peers_.pendingFrom(own);
  if (ownCount >= maxPendingPerAddress_) return peers_.oldestPendingFrom(own, out);
  if (peers_.pendingCount() < maxPending_) return false;
  uint32_t busiest = 0;
  size_t most = 0;
  if (!peers_.busiestPendingAddress(busiest, most)) return false;
  // The newcomer's own address gives way first; another only while it would still hold
  // more than the newcomer's after the swap. A client waiting alone is never pushed out.
  if (ownCount > 0 && ownCount == most) return peers_.oldestPendingFrom(own, out);
  if (most < ownCount + 2) return false;
  return peers_.oldestPendingFrom(busiest, out);
}

bool MdpServerProtocol::makeRoomForPending(const os::SocketAddress& newcomer, uint32_t now) {
  // A user's onClose may register peers again: each round looks at the table anew.
  os::SocketAddress victim;
  while (open_ && pendingToDrop(newcomer, victim)) {
    close(victim, MdpPacket::kReasonTimeOut);
    ++droppedSinceTrace_;
  }
  const bool fits = open_ && peers_.pendingCount() < maxPending_ &&
                    peers_.pendingFrom(newcomer.hostAddress()) < maxPendingPerAddress_;
  if (!fits) ++refusedSinceTrace_;
  if ((droppedSinceTrace_ > 0 || refusedSinceTrace_ > 0) &&
      (!dropTraced_ || ticksSince(now, lastDropTrace_) >= kDropTraceEveryMs)) {
    logError(QX_HERE, "MDP",
             "%u pending peers dropped, %u new ones not taken: at most %u may wait for acceptance, %u from one address",
             static_cast<unsigned>(droppedSinceTrace_), static_cast<unsigned>(refusedSinceTrace_),
             static_cast<unsigned>(maxPending_), static_cast<unsigned>(maxPendingPerAddress_));
    droppedSinceTrace_ = 0;
    refusedSinceTrace_ = 0;
    lastDropTrace_ = now;
    dropTraced_ = true;
  }
  return fits;
}

int MdpServerProtocol::reply(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data,
                             int32_t length) {
  if (!user || !MdpPacket::lengthFits(length)) return 0;
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const uint32_t now = clock_.now();
  if (MdpPeer* found = peers_.find(peer)) {
    // Its time base stays: a reply does not count as the peer's data.
    found->acceptTimeOut = kAcceptTimeOutMs;
  } else {
    if (!makeRoomForPending(peer, now)) {
      // Turned away as a peer whose wait ran out: its user's onClose frees it as ever.
      if (!open_) return 0;
      user->peer_ = peer;
      user->container_ = nullptr;
      user->onClose(MdpPacket::kReasonTimeOut, container_);
      sendHeader(peer, MdpPacket::closeHeader(MdpPacket::kReasonTimeOut));
      return 0;
    }
    if (!open_ || peers_.find(peer)) return 0;  // a user's onClose closed all or took the address
    peers_.add(MdpPeer{peer, now, now, kAcceptTimeOutMs, 0, 0, user});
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
  MdpPeer* entry = peers_.find(peer);
  if (!entry || entry->accepted) return 0;
  if (!sendHeader(peer, MdpPacket::kAccept)) return 0;
  entry->acceptTimeOut = kNoAcceptTimeOut;
  entry->sequence = 0;
  peers_.markAccepted(*entry);
  entry->user->onAccepted();
  return 1;
}

int MdpServerProtocol::replyAccepted(const os::SocketAddress& peer, const char* data, int32_t length) {
  if (!MdpPacket::lengthFits(length)) return 0;
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const MdpPeer* entry = peers_.find(peer);
  if (!entry || !entry->accepted) return 0;
  if (!data) length = 0;
  buffer_[0] = MdpPacket::kReply;
  if (length > 0) std::memcpy(buffer_ + 1, data, static_cast<size_t>(length));
  return port_.sendTo(peer, buffer_, length + 1) ? 1 : 0;
}

int MdpServerProtocol::close(const os::SocketAddress& peer, uint8_t reason) {
  os::MutexLock lock(lock_);
  if (!open_) return 0;
  const MdpPeer* found = peers_.find(peer);
  wMdpServerSocket* user = found ? found->user : nullptr;
  if (found) {
    peers_.remove(peer);
    user->container_ = nullptr;
    user->onClose(reason, container_);
  }
  sendHeader(peer, MdpPacket::closeHeader(reason));
  return user ? 1 : 0;
}

int MdpServerProtocol::countPending() {
  os::MutexLock lock(lock_);
  return static_cast<int>(peers_.pendingCount());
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
    const os::SocketAddress address = peers_.newest();
    close(address, MdpPacket::kReasonOwnSide);
  }
  open_ = false;
}

void MdpServerProtocol::dropRemaining() {
  os::MutexLock lock(lock_);
  const std::vector<MdpPeer> remaining = peers_.takeAll();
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
    if (MdpPeer* entry = peers_.find(from)) {
      entry->lastReceive = now;
      if (header == MdpPacket::kData) {
        entry->timeBase = now;
        ++entry->sequence;
        // The callback may close the peer: nothing of the entry is used after it.
        port_.deliverReceive(from, entry->user, reinterpret_cast<const char*>(data + 1), length - 1,
                             entry->sequence);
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
  std::vector<os::SocketAddress> candidates;
  {
    os::MutexLock lock(lock_);
    if (!open_) return;
    const uint32_t now = clock_.now();
    lastSweep_ = now;
    for (const MdpPeer& peer : peers_.inOrder()) {
      if (expired(peer, now)) candidates.push_back(peer.address);
    }
  }
  // One at a time, letting the owner's threads in between, as the owner's close would.
  // A user's onClose may have closed or renewed a later candidate: each is checked again.
  for (const os::SocketAddress& address : candidates) {
    os::MutexLock lock(lock_);
    if (!open_) return;
    const MdpPeer* peer = peers_.find(address);
    if (peer && expired(*peer, clock_.now())) close(address, MdpPacket::kReasonTimeOut);
  }
}

}  // namespace quillora::net
