/*
 * Keeps registered peers in order of arrival, with a hash index from address to the peer's place
 * in that list. Peers not yet accepted also stand in a second list, in order of waiting, and are
 * counted per host address. Each index slot holds its places in both lists, so accepting or
 * removing a peer needs no search through them. The three structures must change together.
 */
#include "platform/net/MdpPeerTable.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace quillora::net {

namespace {

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Differs from run to run and from table to table; not a secret, only unforeseen.
uint64_t newSeed(const void* table) {
  const uint64_t clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return mix(clock ^ mix(reinterpret_cast<uintptr_t>(table)));
}

}  // namespace

size_t MdpPeerTable::AddressHash::operator()(const os::SocketAddress& a) const {
  // Hashes the first 16 bytes as they lie in memory, so addresses that compare equal must also
  // match byte for byte there, or lookups would miss.
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, &a, 8);
  std::memcpy(&high, reinterpret_cast<const uint8_t*>(&a) + 8, 8);
  return static_cast<size_t>(mix(mix(low ^ seed) ^ high));
}

size_t MdpPeerTable::HostHash::operator()(uint32_t hostAddress) const {
  return static_cast<size_t>(mix(hostAddress ^ seed));
}

MdpPeerTable::MdpPeerTable()
    : index_(16, AddressHash{newSeed(this)}), pendingPerHost_(16, HostHash{newSeed(&pendingPerHost_)}) {}

MdpPeerTable::Peer* MdpPeerTable::find(const os::SocketAddress& address) {
  const auto found = index_.find(address);
  return found == index_.end() ? nullptr : &*found->second.peer;
}

MdpPeerTable::Peer& MdpPeerTable::add(const Peer& peer) {
  peers_.push_back(peer);
  // An end iterator in the slot means the peer isn't waiting.
  Slot slot{std::prev(peers_.end()), pending_.end()};
  if (!peer.accepted) {
    slot.pending = pending_.insert(pending_.end(), peer.address);
    ++pendingPerHost_[peer.address.hostAddress()];
  }
  // An address already indexed keeps its old slot, which would strand the new list entries, so
  // callers must add an address only once.
  index_.emplace(peer.address, slot);
  return peers_.back();
}

void MdpPeerTable::markAccepted(Peer& peer) {
  peer.accepted = 1;
  Slot& slot = index_.at(peer.address);
  if (slot.pending != pending_.end()) {
    forgetPending(slot.pending);
    slot.pending = pending_.end();
  }
}

bool MdpPeerTable::remove(const os::SocketAddress& address) {
  const auto found = index_.find(address);
  if (found == index_.end()) return false;
  if (found->second.pending != pending_.end()) forgetPending(found->second.pending);
  // The address may refer into the peer being erased, so it isn't read after the lookup.
  peers_.erase(found->second.peer);
  index_.erase(found);
  return true;
}

void MdpPeerTable::forgetPending(std::list<os::SocketAddress>::iterator pending) {
  // Reads the host address before the erase frees it, and drops counts that reach zero.
  const auto count = pendingPerHost_.find(pending->hostAddress());
  if (count != pendingPerHost_.end() && --count->second == 0) pendingPerHost_.erase(count);
  pending_.erase(pending);
}

size_t MdpPeerTable::pendingFrom(uint32_t hostAddress) const {
  const auto count = pendingPerHost_.find(hostAddress);
  return count == pendingPerHost_.end() ? 0 : count->second;
}

bool MdpPeerTable::oldestPendingFrom(uint32_t hostAddress, os::SocketAddress& out) const {
  for (const os::SocketAddress& a : pending_) {
    if (a.hostAddress() == hostAddress) {
      out = a;
      return true;
    }
  }
  return false;
}

bool MdpPeerTable::busiestPendingAddress(uint32_t& hostAddress, size_t& count) const {
  size_t most = 0;
  // With A, B, C, C, B waiting, the highest count is 2 and B is chosen, as it stands before C.
  for (const auto& entry : pendingPerHost_) most = std::max(most, entry.second);
  if (most == 0) return false;
  // The first in the order of waiting whose address holds that many.
  for (const os::SocketAddress& a : pending_) {
    if (pendingFrom(a.hostAddress()) == most) {
      hostAddress = a.hostAddress();
      count = most;
      return true;
    }
  }
  return false;
}

std::vector<MdpPeerTable::Peer> MdpPeerTable::takeAll() {
  std::vector<Peer> all(peers_.begin(), peers_.end());
  index_.clear();
  pending_.clear();
  pendingPerHost_.clear();
  peers_.clear();
  return all;
}

}  // namespace quillora::net
