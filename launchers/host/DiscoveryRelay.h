// The board's LAN discovery events, passed on to the cast windows that asked for them as
// WM_COPYDATA (dwData 1) records (DiscoveryEvent.h), each sent with a short bound, so
// that a hung dialog cannot stall the board's listener thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace host {

constexpr ULONG_PTR kDiscoveryRecord = 1;
constexpr UINT kDiscoveryPatienceMs = 200;

// Sends the record to each window; the number that took it. An empty record goes nowhere.
int32_t sendDiscoveryRecord(const std::vector<HWND>& windows, const std::vector<uint8_t>& record);

}  // namespace host
