#include "platform/net/MdpPeerTable.h"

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
  uint64_t low = 0;
  uint64_t high = 0;
  std::memcpy(&low, &a, 8);
  std::memcpy(&high, reinterpret_cast<const uint8_t*>(&a) + 8, 8);
  return static_cast<size_t>(mix(mix(low ^ seed) ^ high));
}

MdpPeerTable::MdpPeerTable() : index_(16, AddressHash{newSeed(this)}) {}

MdpPeerTable::Peer* MdpPeerTable::find(const os::SocketAddress& address) {
  const auto found = index_.find(address);
  return found == index_.end() ? nullptr : &*found->second.peer;
}

MdpPeerTable::Peer& MdpPeerTable::add(const Peer& peer) {
  peers_.push_back(peer);
  Slot slot{std::prev(peers_.end()), pending_.end()};
  if (!peer.accepted) slot.pending = pending_.insert(pending_.end(), peer.address);
  index_.emplace(peer.address, slot);
  return peers_.back();
}

void MdpPeerTable::markAccepted(Peer& peer) {
  peer.accepted = 1;
  Slot& slot = index_.at(peer.address);
  if (slot.pending != pending_.end()) {
    pending_.erase(slot.pending);
    slot.pending = pending_.end();
  }
}

bool MdpPeerTable::remove(const os::SocketAddress& address) {
  const auto found = index_.find(address);
  if (found == index_.end()) return false;
  if (found->second.pending != pending_.end()) pending_.erase(found->second.pending);
  peers_.erase(found->second.peer);
  index_.erase(found);
  return true;
}

std::vector<MdpPeerTable::Peer> MdpPeerTable::takeAll() {
  std::vector<Peer> all(peers_.begin(), peers_.end());
  index_.clear();
  pending_.clear();
  peers_.clear();
  return all;
}

}  // namespace quillora::net
