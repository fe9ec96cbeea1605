/*
 * Keeps a sorted vector of entries and one selected index in step with each other. An event takes
 * one of three paths: a query ages entries out, a goodbye removes one, and an announcement takes
 * out the entry with the same key and inserts a new one. Removals go through removeAt, which
 * repairs the index, and insertion repairs it again, so the selection follows a server and not a
 * row.
 */
#include "cast/model/DiscoveredServers.h"

#include <cstdint>

namespace quillora::cast {

namespace {

char16_t folded(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Letter case aside (ASCII letters; other characters by their code units).
int compareNames(const std::u16string& a, const std::u16string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = folded(a[i]), y = folded(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal letters up to the shorter length, the shorter name comes first: "Ann" before
  // "anna".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool DiscoveredServers::apply(const DiscoveryEvent& event, uint32_t now, net::NetworkAdapterSource& adapters) {
  switch (event.kind) {
    case DiscoveryEvent::Kind::kQuery:
      return expire(now);
    case DiscoveryEvent::Kind::kGoodbye:
      return removeServer(event);
    case DiscoveryEvent::Kind::kAnnouncement:
      if (!isOwnAddress(event.ipv4, adapters)) addOrRefresh(event, now);
      return false;
  }
  return false;
}

void DiscoveredServers::removeAt(size_t index, bool* removedSelection) {
  const int i = static_cast<int>(index);
  // The index is repaired along with the erase. With row 3 selected, removing row 1 makes it 2,
  // and removing row 3 makes it -1 and tells the caller, who may put the selection back.
  if (i == selection_) {
    selection_ = -1;
    *removedSelection = true;
  } else if (selection_ > i) {
    --selection_;
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void DiscoveredServers::addOrRefresh(const DiscoveryEvent& event, uint32_t now) {
  bool wasSelected = false;
  bool found = false;
  // A refresh is a removal and a new insertion, because the server may have changed its name and
  // so its place in the order.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].key == event.key) {
      removeAt(i, &wasSelected);
      found = true;
      break;
    }
  }
  // The limit holds back new keys only. A refresh has just freed a place, so a full table of 64
  // still takes it.
  if (!found && entries_.size() >= kMaxEntries) return;
  DiscoveredServer entry;
  entry.name = event.name;
  entry.address = event.address;
  entry.key = event.key;
  entry.lastSeen = now;
  // Equal names are stepped over, so the entry lands behind those already there.
  size_t at = 0;
  while (at < entries_.size() && compareNames(entries_[at].name, entry.name) <= 0) ++at;
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  const int index = static_cast<int>(at);
  // A selected server that was refreshed is selected again at its new row. Otherwise a selection
  // at or after the new row moves down by one: with row 2 selected, an insertion at 2 makes it 3.
  if (wasSelected) {
    selection_ = index;
  } else if (selection_ >= index) {
    ++selection_;
  }
}

bool DiscoveredServers::removeServer(const DiscoveryEvent& event) {
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i].key == event.key) {
      bool removedSelection = false;
      removeAt(i, &removedSelection);
      // The answer depends on the active flag alone, whether or not the removed entry was the
      // selected one.
      return selectionActive_;
    }
  }
  return false;
}

bool DiscoveredServers::expire(uint32_t now) {
  bool tell = false;
  // Going backwards keeps the rows still to be visited in place when one is erased.
  for (size_t i = entries_.size(); i-- > 0;) {
    // The difference is right across a tick wrap: last seen at 0xFFFFF000 and now 0x1000 gives
    // 8192, so the entry goes. A silence of exactly 6000 keeps it.
    const int32_t silent = static_cast<int32_t>(now - entries_[i].lastSeen);
    if (silent > static_cast<int32_t>(kSilenceMs)) {
      bool removedSelection = false;
      removeAt(i, &removedSelection);
      if (selectionActive_) tell = true;
    }
  }
  return tell;
}

void DiscoveredServers::click(int row) {
  selectionActive_ = true;
  if (row >= 0 && row < static_cast<int>(entries_.size())) selection_ = row;
}

std::u16string DiscoveredServers::selectedName() const {
  if (selection_ < 0 || selection_ >= static_cast<int>(entries_.size())) return {};
  return entries_[static_cast<size_t>(selection_)].name;
}

std::string DiscoveredServers::selectedText() const {
  if (selection_ < 0 || selection_ >= static_cast<int>(entries_.size())) return {};
  return addressText(entries_[static_cast<size_t>(selection_)].address);
}

std::string DiscoveredServers::addressText(const std::array<uint8_t, 16>& a) {
  // The port has its low byte first, unlike the address bytes, which are printed in the order they
  // stand: 0x90 0x1F reads as 8080.
  const unsigned port = static_cast<unsigned>(a[2] | (a[3] << 8));
  return std::to_string(a[4]) + "." + std::to_string(a[5]) + "." + std::to_string(a[6]) + "." +
         std::to_string(a[7]) + ":" + std::to_string(port);
}

bool DiscoveredServers::isOwnAddress(uint32_t ipv4, net::NetworkAdapterSource& adapters) {
  std::vector<os::NetworkAdapter> list;
  if (!adapters.read(list)) return false;
  for (const os::NetworkAdapter& a : list) {
    if (a.hasAddress && a.hasGateway && a.address == ipv4) return true;
  }
  return false;
}

}  // namespace quillora::cast
