/*
 * Keeps the admitted peers in one locked list and reports the tokens that leave it. Changes take
 * entries out under the lock, collect their tokens in a local list and run the callback after the
 * lock is released. The queries only read, under the same lock.
 */
#include "cast/channel/PeerAdmissions.h"

#include "cast/handshake/SessionToken.h"

namespace quillora::cast::channel {

void PeerAdmissions::removePeer(const os::SocketAddress& peer, std::vector<std::string>& gone) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->peer == peer) {
      gone.push_back(it->token);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void PeerAdmissions::tellRevoked(const std::vector<std::string>& gone) const {
  if (!onRevoked_) return;
  for (const std::string& t : gone) onRevoked_(t);
}

bool PeerAdmissions::admit(const os::SocketAddress& peer, const std::string& token) {
  if (!isSessionToken(token)) return false;
  std::vector<std::string> gone;
  {
    os::MutexLock lock(mutex_);
    // The peer's earlier entry goes first, so a peer has one entry at most and its renewal in a
    // full table pushes out nobody else.
    removePeer(peer, gone);
    while (entries_.size() >= kMaxPeers) {
      gone.push_back(entries_.front().token);
      entries_.erase(entries_.begin());
    }
    entries_.push_back(Entry{peer, token});
  }
  // PictureReceiver calls sessionsFrom while holding its own lock, and closeChannel, run from this
  // callback, takes that lock; calling back under mutex_ could deadlock.
  tellRevoked(gone);
  return true;
}

bool PeerAdmissions::revoke(const os::SocketAddress& peer) {
  std::vector<std::string> gone;
  {
    os::MutexLock lock(mutex_);
    removePeer(peer, gone);
  }
  tellRevoked(gone);
  return !gone.empty();
}

bool PeerAdmissions::matches(uint32_t hostAddress, const std::string& token) {
  os::MutexLock lock(mutex_);
  bool found = false;
  // Every entry is compared, so the time says nothing about which one was near.
  for (const Entry& e : entries_) {
    const bool same = sameSessionToken(e.token, token);
    found = found || (same && e.peer.hostAddress() == hostAddress);
  }
  return found;
}

bool PeerAdmissions::stillAdmitted(const std::string& token) {
  os::MutexLock lock(mutex_);
  for (const Entry& e : entries_) {
    if (e.token == token) return true;
  }
  return false;
}

size_t PeerAdmissions::sessionsFrom(uint32_t hostAddress) {
  os::MutexLock lock(mutex_);
  size_t n = 0;
  for (const Entry& e : entries_) {
    // Ports are ignored: two peers on one address count as 2.
    if (e.peer.hostAddress() == hostAddress) ++n;
  }
  return n;
}

size_t PeerAdmissions::size() {
  os::MutexLock lock(mutex_);
  return entries_.size();
}

}  // namespace quillora::cast::channel
