// Who may open a picture channel: the peers the cast server accepted, each with the
// session token it was sent. Entries come and go with the handshake (the host's cast
// codes 9 and 10); a channel is taken only from an accepted peer's IPv4 address with its
// token, and a peer that goes takes its open channel with it at once. Bounded like the
// accepted table of the handshake. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/ThreadAnnotations.h"

namespace quillora::cast::channel {

class PeerAdmissions {
 public:
  static constexpr size_t kMaxPeers = 16;

  // peer: the handshake's address (IPv4 and UDP port); token: as sent to it. A bad token
  // is refused. When the table is full the oldest entry goes (and its channel with it).
  bool admit(const os::SocketAddress& peer, const std::string& token);
  // The peer is gone: its entry and its channel. False when it was not listed.
  bool revoke(const os::SocketAddress& peer);
  // The token of an entry from this IPv4 address that equals token: the channel's check.
  bool matches(uint32_t hostAddress, const std::string& token);
  // Whether the entry with this token is still listed (an open channel asks each time).
  bool stillAdmitted(const std::string& token);
  // How many entries come from this IPv4 address (host order): the picture connections
  // it may have waiting for their hello at once; none for a stranger.
  size_t sessionsFrom(uint32_t hostAddress);
  size_t size();

  // Called (outside the lock) with the token of every entry that goes; the receiver
  // closes that channel. Set before any other call.
  void onRevoked(std::function<void(const std::string&)> callback) { onRevoked_ = std::move(callback); }

 private:
  struct Entry {
    os::SocketAddress peer;
    std::string token;
  };
  // Moves the tokens of the peer's entries into gone.
  void removePeer(const os::SocketAddress& peer, std::vector<std::string>& gone) REQUIRES(mutex_);
  void tellRevoked(const std::vector<std::string>& gone) const;

  os::Mutex mutex_;
  std::vector<Entry> entries_ GUARDED_BY(mutex_);  // oldest first
  std::function<void(const std::string&)> onRevoked_;
};

}  // namespace quillora::cast::channel
