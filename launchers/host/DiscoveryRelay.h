// The board's LAN discovery events, passed on to the cast windows that asked for them:
// each event becomes the record the cast windows read (WM_COPYDATA, dwData 1) and is
// sent to each window with a short bound, so that a hung dialog cannot stall the board's
// listener thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "os/SocketAddress.h"

namespace host {

constexpr ULONG_PTR kDiscoveryRecord = 1;
constexpr UINT kDiscoveryPatienceMs = 200;
constexpr uint16_t kCastDefaultPort = 2124;

class DiscoveryRelay {
 public:
  // The record of one event as notify(13) hands it over: a query (both null), a bye (no
  // payload) or an announcement (the body after the kind byte, as the listener read it).
  // Empty when the event is not one the cast windows can use (no sender, a body whose
  // name runs past its end). The key is the sender's address and the port it casts on;
  // a bye carries the port of that address's last announcement.
  std::vector<uint8_t> record(const void* payload, const quillora::os::SocketAddress* from);

  // Sends the record to each window; the number that took it.
  static int32_t send(const std::vector<HWND>& windows, const std::vector<uint8_t>& record);

 private:
  uint16_t portOf(uint32_t address, bool announced, uint16_t port);

  // The cast port last announced per sender address: bounded, the oldest goes first.
  struct Known {
    uint32_t address;
    uint16_t port;
  };
  static constexpr size_t kKnownRoom = 64;
  std::mutex mutex_;
  std::vector<Known> known_;
};

}  // namespace host
