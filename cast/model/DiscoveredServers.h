// The cast servers the standby dialog heard recently, in ascending order of name
// (letter case aside; equal names keep their order of arrival), with the selection that
// stays on its server until that server leaves. Announcements add or refresh (by sender
// key), goodbyes remove, and each query event removes the servers silent for more than
// 6,000 ms (the dialog's own query every 3,000 ms makes every server answer). An
// announcement from one of this computer's own addresses is dropped. The table is
// bounded: a new server beyond 64 is not taken. UI thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cast/model/DiscoveryEvent.h"
#include "platform/net/NetworkAdapterSource.h"

namespace quillora::cast {

struct DiscoveredServer {
  std::u16string name;
  std::array<uint8_t, 16> address{};
  std::array<uint8_t, 16> key{};
  uint32_t lastSeen = 0;
};

class DiscoveredServers {
 public:
  static constexpr uint32_t kSilenceMs = 6000;
  static constexpr size_t kMaxEntries = 64;

  // One event at now. True when the dialog must hear of it (WM_COMMAND 3101): an entry
  // went away while the selection is active.
  bool apply(const DiscoveryEvent& event, uint32_t now, net::NetworkAdapterSource& adapters);

  void addOrRefresh(const DiscoveryEvent& event, uint32_t now);
  bool removeServer(const DiscoveryEvent& event);
  bool expire(uint32_t now);

  // A click on row (any value): the selection becomes active and a row that holds an
  // entry becomes the selection.
  void click(int row);
  void setSelectionActive(bool on) { selectionActive_ = on; }

  const std::vector<DiscoveredServer>& entries() const { return entries_; }
  int selection() const { return selection_; }
  bool selectionActive() const { return selectionActive_; }
  // Empty when nothing is selected.
  std::u16string selectedName() const;
  // "a.b.c.d:port" of the selected entry; empty when nothing is selected.
  std::string selectedText() const;

  // Whether ipv4 (host order) is the first address of one of this computer's adapters
  // that has an address and a gateway; false when the list cannot be read.
  static bool isOwnAddress(uint32_t ipv4, net::NetworkAdapterSource& adapters);
  // "a.b.c.d:port" of the address bytes of an event.
  static std::string addressText(const std::array<uint8_t, 16>& address);

 private:
  void removeAt(size_t index, bool* removedSelection);

  std::vector<DiscoveredServer> entries_;
  int selection_ = -1;
  bool selectionActive_ = false;
};

}  // namespace quillora::cast
