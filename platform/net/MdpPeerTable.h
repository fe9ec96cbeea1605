// The MDP server's registered peers: found by address in constant time, listed in the
// order of registration, with the pending ones (not yet accepted) also in their own
// order so that the oldest can be dropped first, and counted per IPv4 address so that
// room is made by the addresses that hold the most. Not thread-safe: the protocol's lock
// guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "os/SocketAddress.h"

namespace quillora::net {

class wMdpServerSocket;

class MdpPeerTable {
 public:
  struct Peer {
    os::SocketAddress address;
    uint32_t lastReceive;    // last datagram of any content
    uint32_t timeBase;       // registration, then the last data packet
    uint16_t acceptTimeOut;  // ms; kNoAcceptTimeOut once accepted
    uint8_t accepted;
    uint8_t sequence;
    wMdpServerSocket* user;  // not owned
  };
  static constexpr uint16_t kNoAcceptTimeOut = 0xFFFF;

  MdpPeerTable();

  // Null when the address is not registered. Valid until the peer is removed.
  Peer* find(const os::SocketAddress& address);
  // Registers a peer whose address is not registered yet; pending unless accepted.
  Peer& add(const Peer& peer);
  void markAccepted(Peer& peer);
  // False when the address was not registered.
  bool remove(const os::SocketAddress& address);

  size_t size() const { return peers_.size(); }
  size_t pendingCount() const { return pending_.size(); }
  bool empty() const { return peers_.empty(); }
  // REQUIRES: pendingCount() > 0.
  const os::SocketAddress& oldestPending() const { return pending_.front(); }
  // How many pending peers come from this IPv4 address (host order).
  size_t pendingFrom(uint32_t hostAddress) const;
  // The oldest pending peer of this IPv4 address; false when it has none.
  bool oldestPendingFrom(uint32_t hostAddress, os::SocketAddress& out) const;
  // The most pending peers any one IPv4 address holds, and that address (of those that
  // hold as many, the one whose pending peer is the oldest); false when none is pending.
  bool busiestPendingAddress(uint32_t& hostAddress, size_t& count) const;
  // REQUIRES: !empty(). The latest registered.
  const os::SocketAddress& newest() const { return peers_.back().address; }
  // Every peer in the order of registration.
  const std::list<Peer>& inOrder() const { return peers_; }
  // Empties the table; the peers in the order of registration.
  std::vector<Peer> takeAll();

 private:
  // A keyed hash: sources a sender picks cannot be lined up in one bucket.
  struct AddressHash {
    uint64_t seed;
    size_t operator()(const os::SocketAddress& a) const;
  };
  struct HostHash {
    uint64_t seed;
    size_t operator()(uint32_t hostAddress) const;
  };
  struct Slot {
    std::list<Peer>::iterator peer;
    std::list<os::SocketAddress>::iterator pending;  // pending_.end() once accepted
  };

  void forgetPending(std::list<os::SocketAddress>::iterator pending);

  std::list<Peer> peers_;                    // in the order of registration
  std::list<os::SocketAddress> pending_;     // the pending ones, oldest first
  std::unordered_map<os::SocketAddress, Slot, AddressHash> index_;
  std::unordered_map<uint32_t, size_t, HostHash> pendingPerHost_;  // only addresses with pending peers
};

}  // namespace quillora::net
